#!/usr/bin/env bash
# Installs what TALVERION needs on Debian (as root, no prompts; does nothing
# that is already done) and builds it.
# Usage: setup.sh [--program-only] [BUILD_DIR] [cmake options...]
#   --program-only  only what the window needs: the program, its files and
#                   the logger simulator (scripts/run.sh); no tests, no
#                   benchmarks, none of the tools that only tests use
set -euo pipefail
cd "$(dirname "$0")/.."
program_only=0
if [ "${1:-}" = "--program-only" ]; then program_only=1; shift; fi
build=${1:-build}; shift || true

# What building and running the program needs.
packages=(cmake g++ make pkg-config
  qt6-base-dev libxkbcommon-dev libgl-dev
  libqcustomplot-dev qt6-serialport-dev qt6-svg-dev libsimpleini-dev
  xdg-utils python3 fonts-dejavu-core librsvg2-bin
  libqt6sql6-sqlite libqt6sql6-psql libpq-dev libsqlite3-dev)
# What the tests, the benchmarks and the checks of CI need besides.
if [ "$program_only" = 0 ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev
    xvfb imagemagick locales poppler-utils gnuplot-nox python3-pandas
    clang clang-tidy clang-format cppcheck
    appstream man-db binutils
    postgresql postgresql-common sqlite3)
fi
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
if [ "$program_only" = 0 ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi

# The project's own builds treat every warning as an error (the default of
# CMakeLists.txt is off, for packagers); a later option may turn it off.
if [ "$program_only" = 1 ]; then
  cmake -S . -B "$build" -DTALVERION_TESTS=OFF -DTALVERION_WERROR=ON "$@" >/dev/null
  cmake --build "$build" -j"$(nproc)" --target TALVERION loggersim_cli panel_file settings_file manual
else
  cmake -S . -B "$build" -DTALVERION_TESTS=ON -DTALVERION_WERROR=ON "$@" >/dev/null
  cmake --build "$build" -j"$(nproc)"
fi
