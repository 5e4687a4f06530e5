#!/usr/bin/env python3
"""Peer of bench_export: Python writes the same CSV as the program's export
(csv module, ISO 8601 local times with their UTC offset) from a record file
it has read beforehand. Usage: peer_write_csv.py RECORD.txt OUT.csv RUNS.
Prints the median time of the writing alone in ms and the number of rows."""
import csv
import datetime
import statistics
import sys
import time


def read_rows(path):
    with open(path, encoding="ascii") as f:
        lines = f.read().splitlines()
    rows = []
    for line in lines[6:]:
        w = line.split()
        if len(w) < 6:
            break
        rows.append((int(w[0]), datetime.datetime.strptime(w[1] + " " + w[2], "%Y-%m-%d %H:%M:%S"), w[3:6]))
    return lines[2].split()[1], rows


def cells(word, decimals):
    if word.startswith("E"):
        return "", word
    return f"{float(word):.{decimals}f}", ""


def write(path, ident, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        out = csv.writer(f)
        out.writerow(["point", "time", "temperature_degC", "temperature_error", "co2_ppm", "co2_error",
                      "humidity_pct", "humidity_error", "logger_id", "interval_s", "record_count", "device"])
        for n, stamp, (t, c, h) in rows:
            iso = stamp.astimezone().isoformat()
            out.writerow([n, iso, *cells(t, 1), *cells(c, 0), *cells(h, 1), ident, 60, len(rows) * 3, 23])


def main(src, dst, runs):
    ident, rows = read_rows(src)
    times = []
    for _ in range(runs):
        a = time.perf_counter()
        write(dst, ident, rows)
        times.append((time.perf_counter() - a) * 1000)
    print(f"{statistics.median(times):.3f} {len(rows)}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
