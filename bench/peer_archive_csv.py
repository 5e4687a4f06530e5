#!/usr/bin/env python3
"""Peer of bench_archive's CSV of the year: Python's csv module writes the
same rows as the archive's export (the export's columns, the logger's
wall-clock time with the UTC offset the archive keeps, E codes in the error
columns) from the reading rows the benchmark wrote for the sqlite3 and psql
peers (logger,clock,utc,temperature,co2,humidity,unit,download), read
beforehand. Usage: peer_archive_csv.py ROWS.csv OUT.csv LOGGER_ID INTERVAL RUNS.
Prints the median time of the writing alone in ms and the number of rows."""
import csv
import datetime
import statistics
import sys
import time

EPOCH = datetime.datetime(2000, 1, 1)


def read_rows(path):
    rows = []
    with open(path, encoding="ascii", newline="") as f:
        for cells in csv.reader(f):
            clock, utc = int(cells[1]), int(cells[2])
            rows.append((clock, utc, float(cells[3]), float(cells[4]), float(cells[5])))
    return rows


def cells(value, decimals):
    if value >= 10000:
        return "", f"E{int(value - 10000):02d}"
    text = f"{value:.{decimals}f}"
    if text.startswith("-") and not text.strip("-0."):
        text = text[1:]
    return text, ""


def write(path, rows, ident, interval):
    zones = {}
    with open(path, "w", newline="", encoding="utf-8") as f:
        out = csv.writer(f, lineterminator="\r\n")
        out.writerow(["point", "time", "temperature_degC", "temperature_error", "co2_ppm", "co2_error",
                      "humidity_pct", "humidity_error", "logger_id", "interval_s", "record_count", "device"])
        count = len(rows) * 3
        for n, (clock, utc, t, c, h) in enumerate(rows, 1):
            wall = EPOCH + datetime.timedelta(seconds=clock)
            offset = clock + 946684800 - utc
            zone = zones.get(offset)
            if zone is None:
                zone = zones[offset] = datetime.timezone(datetime.timedelta(seconds=offset))
            out.writerow([n, wall.replace(tzinfo=zone).isoformat(), *cells(t, 1), *cells(c, 0), *cells(h, 1),
                          ident, interval, count, 23])


def main(src, dst, ident, interval, runs):
    rows = read_rows(src)
    times = []
    for _ in range(runs):
        a = time.perf_counter()
        write(dst, rows, ident, interval)
        times.append((time.perf_counter() - a) * 1000)
    print(f"{statistics.median(times):.3f} {len(rows)}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
