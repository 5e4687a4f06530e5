#!/usr/bin/env bash
# Runs every fuzz target of tests/fuzz with libFuzzer (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer, leak checks) for a given time each.
# Usage: fuzz.sh [SECONDS_PER_TARGET] [FINDINGS_FOLDER] [TARGET...]
#   SECONDS_PER_TARGET  default 600 (10 minutes)
#   FINDINGS_FOLDER     default build-fuzz/findings-<date and time>; per target it
#                       holds the grown corpus, the log and any input that
#                       broke a rule or crashed (crash-*, leak-*, timeout-*)
# The committed corpora are the seeds and are not changed: an input worth
# keeping is minimised (fuzz_<target> -minimize_crash=1 ...) and added to
# tests/fuzz/corpus/<target>/ by hand, once the program handles it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
out=${2:-build-fuzz/findings-$(date +%Y%m%d-%H%M%S)}
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(record_file settings_file logger_id answer_fields exchange_lines csv_import report_json)

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTALVERION_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$out"
out=$(cd "$out" && pwd)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for t in "${targets[@]}"; do
  mkdir -p "$out/$t/corpus"
  dict=()
  [ -f "tests/fuzz/$t.dict" ] && dict=(-dict="tests/fuzz/$t.dict")
  echo "== $t: ${seconds} s"
  # A finding ends the run of its target; the next target still runs.
  if ! "build-fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
      -artifact_prefix="$out/$t/" "${dict[@]}" "$out/$t/corpus" "tests/fuzz/corpus/$t" \
      >"$out/$t/log.txt" 2>&1; then
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$t/log.txt" | grep -o '[0-9]*$' || echo "?")
  findings=$(find "$out/$t" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  echo "$t: ${runs} executions, ${findings} findings (log: $out/$t/log.txt)"
done
echo "findings folder: $out"
exit $status
