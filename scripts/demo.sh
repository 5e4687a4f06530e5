#!/usr/bin/env bash
# Shows TALVERION without a logger: starts the logger simulator on a
# pseudo-terminal, points COM3 at it for this run only, and starts the
# program, which finds the "logger" by itself. Extra arguments go to the
# simulator (for example --fast, --points 500, --garbage; --help lists them).
# The build directory's local.ini is put back as it was when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
# TALVERION_BUILD: another build folder (the tests run the demo on a copy).
BUILD=${TALVERION_BUILD:-build}
[ -x "$BUILD/TALVERION" ] && [ -x "$BUILD/loggersim" ] || {
  echo "build first: cmake -S . -B build && cmake --build build -j2" >&2; exit 1; }

WORK=$(mktemp -d)
LINK="$WORK/logger"
INI="$BUILD/local.ini"
SAVED="$WORK/local.ini.saved"
SIM_PID=""
APP_PID=""

cleanup() {
  trap - EXIT INT TERM
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true
  if [ -f "$SAVED" ]; then cp "$SAVED" "$INI"; else rm -f "$INI"; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The simulator prints its device path on one line once the pty and the
# link are ready. Read that line from a pipe, waiting at most 5 s: reading a
# file instead could find it still empty. The pipe is opened for reading and
# writing, so the open never blocks even when the simulator fails to start.
mkfifo "$WORK/sim.out"
exec 3<>"$WORK/sim.out"
"$BUILD/loggersim" --link "$LINK" "$@" >&3 &
SIM_PID=$!
DEVICE=""
read -r -t 5 -u 3 DEVICE || true
[ -n "$DEVICE" ] && [ -L "$LINK" ] || { echo "the logger simulator did not start" >&2; exit 1; }
echo "logger simulator on $DEVICE (linked as $LINK)"

# This run's settings: the shipped file with port 3 selected and COM3 led to
# the simulator, and an archive of the demo's own in this run's folder, so
# that the simulator's TV-316 never enters the user's archive (where a real
# logger with the factory ID would then be told it contradicts it). The
# window's title names that archive. The file the user had is restored on
# exit, and the demo's archive goes with the folder.
[ -f "$INI" ] && cp "$INI" "$SAVED"
SRC=resources/local.ini
[ -f "$SAVED" ] && SRC="$SAVED"
mkdir "$WORK/demo"
DEMO_ARCHIVE="$WORK/demo/archive.sqlite"
sed 's/\r$//' "$SRC" | awk -v dev="$LINK" -v db="$DEMO_ARCHIVE" '
  /^\[/ { insec = (tolower($0) == "[comport]"); inarch = (tolower($0) == "[archive]") }
  insec && tolower($0) ~ /^[ \t]*(comportno|com3)[ \t]*=/ { next }
  inarch && tolower($0) ~ /^[ \t]*(database|enabled)[ \t]*=/ { next }
  { print }
  insec && tolower($0) == "[comport]" { print "COMPortNo = 3"; print "COM3 = " dev }
  inarch && tolower($0) == "[archive]" { print "Database = " db; print "Enabled = 1"; archived = 1 }
  END { if (!archived) { print "[Archive]"; print "Database = " db; print "Enabled = 1" } }
' | sed 's/$/\r/' > "$INI"
echo "the demo's archive: $DEMO_ARCHIVE (removed when the program ends)"

# In the background and waited for, so that an interrupt ends both at once.
"$BUILD/TALVERION" 3>&- &
APP_PID=$!
wait "$APP_PID" || true
APP_PID=""
