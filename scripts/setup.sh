#!/usr/bin/env bash
# Installs what TALVERION needs on Debian (as root, no prompts; does nothing
# that is already done) and builds it. Usage: setup.sh [BUILD_DIR] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}; shift || true

packages=(cmake g++ make pkg-config
  qt6-base-dev libxkbcommon-dev libgl-dev
  libqcustomplot-dev qt6-serialport-dev qt6-svg-dev libsimpleini-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb imagemagick locales poppler-utils gnuplot-nox xdg-utils python3 fonts-dejavu-core
  clang clang-tidy clang-format cppcheck
  librsvg2-bin appstream man-db binutils
  libqt6sql6-sqlite libqt6sql6-psql postgresql postgresql-common sqlite3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# One test runs under a German locale, where the decimal mark is a comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi

cmake -S . -B "$build" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
