#!/usr/bin/env bash
# The house format (.clang-format) over the project's C++ sources.
#   format.sh          rewrites every file in place
#   format.sh --check  changes nothing; lists the files that differ and fails
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'tools/*.cpp' 'tools/*.h')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}" 2>&1 | grep -o '^[^:]*:' | sort -u || true
  clang-format --dry-run --Werror "${files[@]}" >/dev/null 2>&1 || { echo "not in the house format: run scripts/format.sh" >&2; exit 1; }
  echo "format: every file in the house format"
else
  clang-format -i "${files[@]}"
fi
