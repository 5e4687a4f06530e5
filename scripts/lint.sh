#!/usr/bin/env bash
# Static analysis of the program and its run-time: clang-tidy with the checks
# of .clang-tidy, and cppcheck. Any finding fails. Usage: lint.sh [BUILD_DIR]
# (default: build); the compile commands come from BUILD_DIR-lint, the same
# configuration without precompiled headers: clang-tidy cannot read gcc's,
# and without them every file must include what it uses.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}-lint
cmake -S . -B "$build" -DTALVERION_TESTS=OFF -DTALVERION_WERROR=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null

echo "clang-tidy ..."
# Only the program's own sources, one per processor.
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "$PWD/src/" > "$build/clang-tidy.log" 2>&1 || {
  grep -E "(warning|error):" "$build/clang-tidy.log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u
  echo "clang-tidy found the above" >&2; exit 1; }

echo "cppcheck ..."
# The record store's blocks hold doubles and clock values side by side on
# purpose (one allocation for the whole run); that cast is the only one.
cppcheck --quiet -j "$(nproc)" --error-exitcode=1 --enable=warning,performance,portability --std=c++20 \
  --inline-suppr --suppress=missingIncludeSystem --suppress=invalidPointerCast:src/records/store.cpp \
  -I src src
echo "static analysis: no findings"
