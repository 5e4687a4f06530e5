#!/usr/bin/env bash
# Static analysis of the program and its run-time: clang-tidy with the checks
# of .clang-tidy, and cppcheck. Any finding fails. Needs a configured build
# directory with compile_commands.json (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || { echo "configure $build first" >&2; exit 2; }

echo "clang-tidy ..."
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "$PWD/src/" > "$build/clang-tidy.log" 2>&1 || {
  grep -E "(warning|error):" "$build/clang-tidy.log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u
  echo "clang-tidy found the above" >&2; exit 1; }

echo "cppcheck ..."
# The record store's blocks hold doubles and clock values side by side on
# purpose (one allocation for the whole run); that cast is the only one.
cppcheck --quiet --error-exitcode=1 --enable=warning,performance,portability --std=c++20 \
  --inline-suppr --suppress=missingIncludeSystem --suppress=invalidPointerCast:src/records/store.cpp \
  -I src src
echo "static analysis: no findings"
