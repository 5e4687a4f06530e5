#!/usr/bin/env bash
# Installs what is needed, checks the include rules, builds and runs the
# whole test suite headless. The archive's PostgreSQL cases run against a
# throwaway cluster of this run's own (scripts/pg_cluster.sh), so that two
# runs at once, also as root, never meet; TALVERION_TEST_PG=off runs them as
# skipped where PostgreSQL is not wanted.
# Usage: test.sh [--sanitize | --clang | --lint]
#   --sanitize  AddressSanitizer + UBSan build (build-asan)
#   --clang     the same suite built with clang (build-clang)
#   --lint      clang-tidy and cppcheck over the program (on build)
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
case "${1:-}" in
  --sanitize)
    # The benchmarks are built (and kept compiling) by the plain build; here
    # only the tests run.
    bash scripts/setup.sh build-asan -DTALVERION_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DTALVERION_BENCHMARKS=OFF
    # Leaks are checked too; tests/lsan.supp names the one third-party
    # library whose caches live until exit. Every other finding fails.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    cd build-asan ;;
  --clang)
    # Optimised as the plain build is, but without debug information, which
    # nothing here reads; no benchmarks, as for the sanitizers.
    CC=clang CXX=clang++ bash scripts/setup.sh build-clang -DTALVERION_BENCHMARKS=OFF \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
    cd build-clang ;;
  --lint)
    bash scripts/setup.sh build
    exec bash scripts/lint.sh build ;;
  "")
    bash scripts/setup.sh build
    cd build ;;
  *)
    echo "usage: test.sh [--sanitize | --clang | --lint]" >&2; exit 2 ;;
esac
echo "test.sh: built in $((SECONDS - start)) s"
# Who may include whom (see docs/architecture.md); a breach fails the run.
python3 ../scripts/check_includes.py ..
if [ "${TALVERION_TEST_PG:-}" = off ]; then
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
else
  bash ../scripts/pg_cluster.sh env QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
fi
