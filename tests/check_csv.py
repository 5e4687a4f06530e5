#!/usr/bin/env python3
"""Reads a CSV written by TALVERION back with Python's csv and datetime
modules and compares every row with the record set it came from.

Usage: check_csv.py EXPORT.csv EXPECTED.json

EXPECTED.json holds the set as the program has it: unit, identifier,
interval, record count, device, and per point the wall-clock time
("YYYY-MM-DD HH:MM:SS") and the three readings, a reading being a number
or an error code ("E05"). Time stamps must carry the UTC offset that the
time zone in TZ gives that wall-clock time (the earlier one where clocks go
back, the one before the change where they go forward). Exits 0 when every
value and time stamp matches, 1 with the differences on stderr otherwise."""
import csv
import datetime
import json
import os
import sys
import zoneinfo


def main(csv_path, json_path):
    with open(json_path, encoding="utf-8") as f:
        want = json.load(f)
    with open(csv_path, "rb") as f:
        raw = f.read()
    errors = []
    lines = raw.split(b"\n")
    if lines[-1] != b"" or any(not line.endswith(b"\r") for line in lines[:-1]):
        errors.append("every line, the last one included, must end with CR LF")
    raw.decode("utf-8")  # raises on anything that is not UTF-8
    if raw.startswith(b"\xef\xbb\xbf"):
        errors.append("no byte-order mark expected")

    zone = zoneinfo.ZoneInfo(os.environ.get("TZ", "UTC"))
    temp = "temperature_degF" if want["unit"] in "Ff" else "temperature_degC"
    channels = [(temp, "temperature_error", 0.05),
                ("co2_ppm", "co2_error", 0.5),
                ("humidity_pct", "humidity_error", 0.05)]
    header = ["point", "time", temp, "temperature_error", "co2_ppm", "co2_error",
              "humidity_pct", "humidity_error", "logger_id", "interval_s", "record_count", "device"]

    with open(csv_path, newline="", encoding="utf-8") as f:
        reader = csv.DictReader(f)
        if reader.fieldnames != header:
            errors.append(f"header {reader.fieldnames} != {header}")
        rows = list(reader)
    if len(rows) != len(want["points"]):
        errors.append(f"{len(rows)} rows for {len(want['points'])} points")

    for k, (row, point) in enumerate(zip(rows, want["points"])):
        where = f"row {k + 1}"
        if int(row["point"]) != k + 1:
            errors.append(f"{where}: point {row['point']}")
        stamp = datetime.datetime.fromisoformat(row["time"])
        wall = datetime.datetime.strptime(point["time"], "%Y-%m-%d %H:%M:%S")
        if stamp.replace(tzinfo=None) != wall:
            errors.append(f"{where}: time {row['time']} is not {point['time']}")
        offset = wall.replace(tzinfo=zone).utcoffset()
        if stamp.utcoffset() != offset:
            errors.append(f"{where}: offset of {row['time']} is not {offset}")
        for (value_col, error_col, tolerance), expected in zip(channels, point["readings"]):
            value, code = row[value_col], row[error_col]
            if isinstance(expected, str):
                if value != "" or code != expected:
                    errors.append(f"{where}: {value_col}={value!r} {error_col}={code!r}, expected {expected}")
            elif code != "" or abs(float(value) - expected) > tolerance + 1e-9:
                errors.append(f"{where}: {value_col}={value!r} {error_col}={code!r}, expected {expected}")
        info = (row["logger_id"], int(row["interval_s"]), int(row["record_count"]), int(row["device"]))
        if info != (want["id"], want["interval"], want["count"], want["device"]):
            errors.append(f"{where}: set information {info}")

    for e in errors[:20]:
        print(e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
