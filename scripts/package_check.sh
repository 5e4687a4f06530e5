#!/usr/bin/env bash
# Builds the Debian package of a built tree and checks what a user would get:
# the files it installs, its dependencies against the libraries the program
# really links, the desktop metadata, and the installed program itself,
# started headless from a staging folder with a fresh HOME (it must load its
# panel file from ../share/talverion and write its settings under
# ~/.config/talverion). The .deb is kept in BUILD_DIR; its path is printed.
# Usage: package_check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-build}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "package_check: $*" >&2; exit 1; }

cmake --build "$BUILD" --target TALVERION panel_file manual icons package_files -j2 >/dev/null

# The package.
(cd "$WORK" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/deb" >/dev/null)
# The package stays in the build tree, to be installed or handed on.
built=$(ls "$WORK"/deb/*.deb)
DEB="$BUILD/$(basename "$built")"
mv -f "$built" "$DEB"
echo "package: $DEB"
dpkg-deb -c "$DEB" | awk '{print $6}' | tee "$WORK/contents.txt"
for f in ./usr/bin/TALVERION ./usr/bin/talverion ./usr/share/talverion/TALVERION.uir ./usr/share/talverion/local.ini \
    ./usr/share/doc/talverion/TLV4150QR.pdf ./usr/share/doc/talverion/README.md \
    ./usr/share/applications/org.talverion.TALVERION.desktop \
    ./usr/share/metainfo/org.talverion.TALVERION.metainfo.xml ./usr/share/man/man1/TALVERION.1.gz \
    ./usr/share/man/man1/talverion.1.gz ./usr/share/doc/talverion/copyright \
    ./usr/share/icons/hicolor/scalable/apps/org.talverion.TALVERION.svg; do
  grep -qxF "$f" "$WORK/contents.txt" || fail "the package lacks $f"
done
for s in 16 22 24 32 48 64 128 256; do
  grep -qxF "./usr/share/icons/hicolor/${s}x${s}/apps/org.talverion.TALVERION.png" "$WORK/contents.txt" ||
    fail "the package lacks the ${s}x${s} icon"
done

# The program as a distribution ships it: stripped of its symbols.
dpkg-deb -x "$DEB" "$WORK/unpacked"
! readelf -S "$WORK/unpacked/usr/bin/TALVERION" | grep -q '\.symtab' || fail "the packaged program is not stripped"
[ "$(readlink "$WORK/unpacked/usr/bin/talverion")" = TALVERION ] || fail "talverion does not lead to TALVERION"
# Debian's own package check, where it is installed; what it still finds is
# printed, not failed on (see the README's Installing section).
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$DEB" || true
fi

# Every shared library the program links must come from a package it depends on.
depends=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $depends"
for lib in $(objdump -p "$BUILD/TALVERION" | awk '/NEEDED/ {print $2}'); do
  # awk reads the whole list (no early exit): under pipefail, a reader that
  # stops early would end ldconfig with SIGPIPE and fail the check at random.
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64|64bit/ && !p {p = $NF} END {print p}')
  [ -n "$path" ] || path=$(ldconfig -p | awk -v l="$lib" '$1 == l && !p {p = $NF} END {print p}')
  pkg=$(dpkg -S "$(realpath "$path")" 2>/dev/null | sed -n '1s/:.*//p') || true
  [ -n "$pkg" ] || pkg=$(dpkg -S "$path" 2>/dev/null | sed -n '1s/:.*//p') || true
  [ -n "$pkg" ] || fail "no package holds $lib ($path)"
  echo ", $depends," | grep -q ", $pkg[ ,(]" || fail "$lib comes from $pkg, which is not in Depends"
done

# Desktop metadata and the man page.
appstreamcli validate --no-net resources/org.talverion.TALVERION.metainfo.xml
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate resources/org.talverion.TALVERION.desktop
fi
man_warnings=$(MANWIDTH=80 man --warnings -l resources/TALVERION.1 2>&1 >/dev/null || true)
[ -z "$man_warnings" ] || fail "the man page: $man_warnings"

# The installed tree in a staging folder, started as a new user would.
DESTDIR="$WORK/stage" cmake --install "$BUILD" --prefix /usr >/dev/null
EXE="$WORK/stage/usr/bin/TALVERION"
[ "$("$EXE" --version)" = "TALVERION 2.00" ] || fail "--version of the installed program"
[ "$("$WORK/stage/usr/bin/talverion" --version)" = "TALVERION 2.00" ] || fail "--version of the lowercase command"
mkdir "$WORK/home"
# A record file to open, so that the program does not look for the logger: on
# a machine without serial ports that would end in a box nobody closes.
cp docs/sample_office.txt "$WORK/home/office.txt"
status=0
out=$(cd "$WORK/home" && env -u XDG_CONFIG_HOME -u DISPLAY HOME="$WORK/home" QT_QPA_PLATFORM=offscreen \
  TALVERION_REPORT_IDLE=1 timeout 60 "$EXE" office.txt 2>"$WORK/stderr.txt") || status=$?
[ "$status" -eq 0 ] || { cat "$WORK/stderr.txt" >&2; fail "the installed program ended with status $status"; }
[ "$out" = "idle" ] || fail "the installed program did not reach its window (said: $out)"
[ -f "$WORK/home/.config/talverion/local.ini" ] || fail "no settings file under \$HOME/.config/talverion"
cmp -s "$WORK/home/.config/talverion/local.ini" resources/local.ini ||
  grep -q '^\[DataLoggerSET\]' "$WORK/home/.config/talverion/local.ini" ||
  fail "the settings file under \$HOME/.config/talverion is not the shipped one"
[ ! -e "$WORK/stage/usr/bin/local.ini" ] || fail "the program wrote beside its executable"
echo "package_check: the package, its metadata and the installed program are fine"
