#!/usr/bin/env bash
# Programs that open an SQLite archive that does not exist yet at the same
# moment: ROUNDS rounds of N imports of one record file each, every round on
# a new archive. Prints the failed imports per N and the messages they gave.
#
#   bash scripts/bench_new_archive.sh [BUILD_DIR] [ROUNDS]   (default: build 200)
set -euo pipefail
build=${1:-build}
rounds=${2:-200}
program="$(cd "$build" && pwd)/TALVERION"
record="$(cd "$(dirname "$0")/.." && pwd)/tests/data/golden_set.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
export HOME="$work/home" QT_QPA_PLATFORM=offscreen
unset XDG_CONFIG_HOME XDG_DATA_HOME DISPLAY WAYLAND_DISPLAY
for n in 2 4; do
    failed=0
    : >"$work/messages"
    for ((r = 0; r < rounds; r++)); do
        db="$work/n$n-r$r/archive.sqlite"
        pids=()
        for ((k = 0; k < n; k++)); do
            "$program" --import "$record" --archive-db "$db" >/dev/null 2>"$work/err-$k" &
            pids+=($!)
        done
        for ((k = 0; k < n; k++)); do
            if ! wait "${pids[$k]}"; then
                failed=$((failed + 1))
                cat "$work/err-$k" >>"$work/messages"
            fi
        done
    done
    echo "$n imports at once on a new archive, $rounds rounds: $failed of $((n * rounds)) imports failed"
    sort "$work/messages" | uniq -c | sed 's/^/    /' | head -5
done
