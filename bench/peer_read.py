#!/usr/bin/env python3
"""Peer for the record-file benchmark: reads a record file and splits every
row into its fields, the least any reader of the format must do. Prints the
median time of several runs in milliseconds."""
import statistics
import sys
import time


def read(path):
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    header, rows = lines[:6], lines[6:]
    points = []
    for line in rows:
        fields = line.split()
        if len(fields) < 6:
            break
        points.append((int(fields[0]), fields[1], fields[2], fields[3], fields[4], fields[5]))
    return header, points


def main():
    path = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        _, points = read(path)
        times.append((time.perf_counter() - start) * 1000.0)
    print(f"{statistics.median(times):.3f} {len(points)}")


if __name__ == "__main__":
    main()
