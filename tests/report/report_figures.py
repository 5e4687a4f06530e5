#!/usr/bin/env python3
"""An independent computation of the ventilation report's figures with pandas.

Reads the rows (clock,temperature,co2,humidity: the logger's clock value and
the values as the program stores them, error points 10000 and above) and the
settings, applies the rules of docs/report.md and prints the figures as the
report's JSON keys. The report's tests compare them with TALVERION's JSON;
bench/bench_report.cpp times it beside TALVERION.

Usage: report_figures.py (ROWS.csv | ARCHIVE.sqlite) SETTINGS.json [--time]
  ARCHIVE.sqlite: the program's SQLite archive; the rows of the logger
            whose ID is SETTINGS' "logger", read with pandas.read_sql_query
  SETTINGS: {"interval_s", "unit", "limits", "outdoor_ppm",
             "temperature_band_c": [lo, hi], "humidity_band": [lo, hi],
             "occupied": "Mon-Fri 08:00-16:00; ..." | "all"}
  --time    prints the seconds taken to read the rows and to compute the
            figures on stderr, one line: "read S compute S"
"""
import json
import re
import sys
import time
from datetime import datetime, timedelta

import numpy as np
import pandas as pd

DAY = 86400
DAY_NAMES = ["mon", "tue", "wed", "thu", "fri", "sat", "sun"]


def week_minutes(text):
    """The occupied minutes of a week, Monday 00:00 first."""
    occupied = np.zeros(7 * 1440, dtype=bool)
    if text.strip().lower() == "all":
        occupied[:] = True
        return occupied
    for rule in text.split(";"):
        rule = rule.strip()
        if not rule:
            continue
        m = re.fullmatch(r"(\S+)\s+(\d\d):(\d\d)-(\d\d):(\d\d)", rule)
        if not m:
            raise ValueError(f"bad rule {rule!r}")
        start = int(m.group(2)) * 60 + int(m.group(3))
        end = int(m.group(4)) * 60 + int(m.group(5))
        for item in m.group(1).split(","):
            first, _, last = item.partition("-")
            d, last_d = DAY_NAMES.index(first.lower()), DAY_NAMES.index((last or first).lower())
            while True:
                occupied[d * 1440 + start:d * 1440 + end] = True
                if d == last_d:
                    break
                d = (d + 1) % 7
    return occupied


def occupied_seconds(week, a, b):
    """Occupied seconds inside [a, b) of clock values."""
    total = 0
    for day in range(a // DAY, (b - 1) // DAY + 1):
        wd = (day + 5) % 7  # 2000-01-01 was a Saturday
        starts = day * DAY + 60 * np.nonzero(week[wd * 1440:(wd + 1) * 1440])[0]
        total += np.clip(np.minimum(starts + 60, b) - np.maximum(starts, a), 0, None).sum()
    return int(total)


def half_away(x, scale):
    """Rounds to 1/scale, halves away from zero (C's round)."""
    y = x * scale
    return np.where(y >= 0, np.floor(y + 0.5), np.ceil(y - 0.5)) / scale


def iso(clock):
    """ISO 8601 text of a clock value; the tests run this in UTC."""
    return (datetime(2000, 1, 1) + timedelta(seconds=int(clock))).isoformat() + "+00:00"


def share(part, whole):
    return None if whole == 0 else float(part) / float(whole)


def figures(df, s):
    iv = int(s["interval_s"])
    week = week_minutes(s["occupied"])
    df = df.sort_values("clock", kind="stable")
    dup = df.duplicated("clock")
    duplicates = int(dup.sum())
    df = df[~dup].reset_index(drop=True)

    clock = df["clock"].to_numpy(np.int64)
    vals = {}
    for name, co2 in (("temperature", False), ("co2", True), ("humidity", False)):
        raw = df[name].to_numpy(float)
        ok = raw < 10000
        v = half_away(raw, 1 if co2 else 10)
        v[~ok] = np.nan
        vals[name] = v
    day = clock // DAY
    occ = week[((day + 5) % 7) * 1440 + (clock % DAY) // 60]
    wide = np.diff(clock) * 2 > 3 * iv
    gap_before = np.concatenate([[True], wide])
    gap_hours = sum(occupied_seconds(week, int(clock[i]) + iv, int(clock[i + 1]))
                    for i in np.nonzero(wide)[0]) / 3600.0

    co2 = vals["co2"]
    valid = occ & ~np.isnan(co2)
    n_valid = int(valid.sum())
    limits = []
    for ppm in s["limits"]:
        above = valid & (co2 > ppm)
        prev = np.concatenate([[False], above[:-1]])
        new_run = above & (~prev | gap_before)
        run = np.cumsum(new_run)
        longest = None
        if above.any():
            lengths = np.bincount(run[above])[1:]
            best = int(np.argmax(lengths))  # the first of the longest
            first = np.nonzero(new_run)[0][best]
            n = int(lengths[best])
            longest = {"start": iso(clock[first]), "end": iso(clock[first + n - 1] + iv), "hours": n * iv / 3600}
        limits.append({"ppm": ppm, "hours": int(above.sum()) * iv / 3600,
                       "share": share(above.sum(), n_valid), "longest": longest})

    occ_df = pd.DataFrame({"day": day[occ], **{k: v[occ] for k, v in vals.items()}})
    days = []
    for d, g in occ_df.groupby("day", sort=True):
        entry = {"date": (datetime(2000, 1, 1) + timedelta(days=int(d))).date().isoformat(),
                 "readings": len(g), "errors": int(sum(g[k].isna().sum() for k in vals))}
        for k in vals:
            col = g[k].dropna()
            stats = {"min": None, "mean": None, "max": None, "p50": None, "p90": None, "p95": None}
            if len(col):
                q = col.quantile([0.5, 0.9, 0.95])  # linear, numpy's default
                stats = {"min": col.min(), "mean": col.mean(), "max": col.max(),
                         "p50": q[0.5], "p90": q[0.9], "p95": q[0.95]}
            stats["valid"] = len(col)
            stats["errors"] = int(g[k].isna().sum())
            entry[k] = {a: (None if b is None else float(b)) for a, b in stats.items()}
        days.append(entry)

    above_outdoor = co2[valid] - s["outdoor_ppm"]
    cat = np.select([above_outdoor <= 550, above_outdoor <= 800, above_outdoor <= 1350], [0, 1, 2], 3)
    counts = np.bincount(cat, minlength=4)
    met = next((c for c in range(4) if counts[:c + 1].sum() * 100 >= 95 * n_valid), None) if n_valid else None
    names = ["I", "II", "III", "IV"]
    en = {names[c]: share(counts[c], n_valid) for c in range(4)}
    en["met_95"] = names[met] if met is not None else None

    c = co2[valid]
    uba = {"below_1000": share((c < 1000).sum(), n_valid),
           "1000_2000": share(((c >= 1000) & (c <= 2000)).sum(), n_valid),
           "above_2000": share((c > 2000).sum(), n_valid)}

    lo, hi = s["temperature_band_c"]
    if s["unit"] in ("F", "f"):
        lo, hi = (float(half_away(np.array([x * 9 / 5 + 32]), 10)[0]) for x in (lo, hi))
    comfort = {}
    for k, (a, b) in (("temperature", (lo, hi)), ("humidity", tuple(s["humidity_band"]))):
        v = vals[k][occ]
        v = v[~np.isnan(v)]
        comfort[k] = share(((v >= a) & (v <= b)).sum(), len(v))

    errors = int(sum(np.isnan(vals[k][occ]).sum() for k in vals))
    return {"logger": s.get("logger", ""), "from": iso(clock[0]), "to": iso(clock[-1] + iv), "interval_s": iv,
            "limits": limits, "days": days, "en16798": en, "uba": uba, "comfort": comfort,
            "excluded": {"errors": errors, "gap_hours": gap_hours, "duplicates": duplicates}}


def main():
    rows, settings_path = sys.argv[1], sys.argv[2]
    with open(settings_path) as f:
        settings = json.load(f)
    t0 = time.perf_counter()
    if rows.endswith(".sqlite"):
        import sqlite3
        with sqlite3.connect(f"file:{rows}?mode=ro", uri=True) as db:
            df = pd.read_sql_query(
                "SELECT r.logger_clock AS clock, r.temperature, r.co2, r.humidity FROM reading r"
                " WHERE r.logger_key IN (SELECT logger_key FROM logger_name WHERE name = ?)"
                " ORDER BY r.logger_clock", db, params=(settings["logger"],),
                dtype={"clock": np.int64, "temperature": float, "co2": float, "humidity": float})
    else:
        df = pd.read_csv(rows, dtype={"clock": np.int64, "temperature": float, "co2": float, "humidity": float})
    t1 = time.perf_counter()
    out = figures(df, settings)
    t2 = time.perf_counter()
    if "--time" in sys.argv[3:]:
        print(f"read {t1 - t0:.6f} compute {t2 - t1:.6f}", file=sys.stderr)
    json.dump(out, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
