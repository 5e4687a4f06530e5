#!/usr/bin/env bash
# Installs what is needed, builds and starts TALVERION.
#   run.sh          the program, looking for a logger on the serial ports
#   run.sh --demo [--fast ...]   the program with the logger simulator on a
#                   pseudo-terminal (further options go to the simulator)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --program-only build
if [ "${1:-}" = "--demo" ]; then
  shift
  exec bash scripts/demo.sh "$@"
fi
exec ./build/TALVERION
