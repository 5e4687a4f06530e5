#!/usr/bin/env python3
"""An independent computation of the ventilation report's figures with pandas.

Reads the rows (clock,temperature,co2,humidity[,interval]: the logger's clock
value, the values as the program stores them, error points 10000 and above,
and the seconds the reading's download was taken at) and the settings, applies the rules of docs/report.md and prints the figures as the
report's JSON keys. The report's tests compare them with TALVERION's JSON;
bench/bench_report.cpp times it beside TALVERION.

Usage: report_figures.py (ROWS.csv | ARCHIVE.sqlite) SETTINGS.json [--time]
  ARCHIVE.sqlite: the program's SQLite archive; the rows of the logger
            whose ID is SETTINGS' "logger", read with pandas.read_sql_query
  SETTINGS: {"interval_s", "unit", "limits", "outdoor_ppm",
             "temperature_band_c": [lo, hi], "humidity_band": [lo, hi],
             "occupied": "Mon-Fri 08:00-16:00; ..." | "all",
             optional: "closed_days": [["2024-02-05", "2024-02-06"], ...],
             "profile": "general" | "school", "ventilation": "natural" | "mechanical",
             "from", "to": clock values of the period asked for}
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


def day_number(text):
    return (datetime.fromisoformat(text) - datetime(2000, 1, 1)).days


def closed_set(s):
    days = set()
    for first, last in s.get("closed_days", []):
        days.update(range(day_number(first), day_number(last) + 1))
    return days


def open_seconds(week, closed, a, b):
    """Occupied seconds of [a, b) with the closed days left out."""
    if b <= a:
        return 0
    total = occupied_seconds(week, a, b)
    for d in closed:
        lo, hi = max(a, d * DAY), min(b, (d + 1) * DAY)
        if lo < hi:
            total -= occupied_seconds(week, lo, hi)
    return total


def rounded(x, scale):
    """Rounds to 1/scale, halves away from zero, a computed half taken as one."""
    y = np.asarray(x, dtype=float) * scale
    y = y + np.sign(y) * 1e-7
    return np.where(y >= 0, np.floor(y + 0.5), np.ceil(y - 0.5)) / scale


def met_of(seconds):
    whole = sum(seconds)
    acc = 0
    for c in range(4):
        acc += seconds[c]
        if whole > 0 and acc * 100 >= 95 * whole:
            return c
    return None


def longest_run(flags, secs, gap_before):
    """The longest run of flagged readings in seconds, broken by gaps."""
    best = run = 0
    for f, t, g in zip(flags, secs, gap_before):
        run = (0 if g else run) + t if f else 0
        best = max(best, run)
    return best


def coverage(week, closed, clock, iv, wide, a, b):
    occ = open_seconds(week, closed, a, b)
    before = open_seconds(week, closed, a, min(b, int(clock[0])))
    after = open_seconds(week, closed, max(a, int(clock[-1] + iv[-1])), b)
    gaps = sum(open_seconds(week, closed, int(clock[i] + iv[i]), int(clock[i + 1])) for i in np.nonzero(wide)[0])
    without = min(occ, before + after + gaps)
    closed_in = sorted(d for d in closed if a // DAY <= d <= (b - 1) // DAY)
    closed_hours = sum(occupied_seconds(week, max(a, d * DAY), min(b, (d + 1) * DAY)) for d in closed_in)
    return {"occupied_hours": occ / 3600, "with_readings_hours": (occ - without) / 3600,
            "without_readings_hours": without / 3600, "before_first_hours": before / 3600,
            "after_last_hours": after / 3600, "gap_hours": gaps / 3600, "closed_hours": closed_hours / 3600,
            "closed_days": [(datetime(2000, 1, 1) + timedelta(days=d)).date().isoformat() for d in closed_in]}


def channel_stats(col, scale):
    stats = {"min": None, "mean": None, "max": None, "p50": None, "p90": None, "p95": None}
    if len(col):
        q = col.quantile([0.5, 0.9, 0.95])  # linear, numpy's default
        stats = {"min": col.min(), "mean": rounded(col.mean(), scale * 10), "max": col.max(),
                 "p50": rounded(q[0.5], scale * 10), "p90": rounded(q[0.9], scale * 10),
                 "p95": rounded(q[0.95], scale * 10)}
    return {a: (None if b is None else float(b)) for a, b in stats.items()}


def figures(df, s):
    week = week_minutes(s["occupied"])
    closed = closed_set(s)
    df = df.sort_values("clock", kind="stable")
    dup = df.duplicated("clock")
    duplicates = int(dup.sum())
    df = df[~dup].reset_index(drop=True)

    clock = df["clock"].to_numpy(np.int64)
    iv = (df["interval"].to_numpy(np.int64) if "interval" in df else np.full(len(clock), int(s["interval_s"])))
    # A reading stands for its interval, cut where the next reading begins.
    secs = np.minimum(iv, np.concatenate([np.diff(clock), [iv[-1]]]))
    vals = {}
    for name, co2 in (("temperature", False), ("co2", True), ("humidity", False)):
        raw = df[name].to_numpy(float)
        ok = (raw < 10000) & np.isfinite(raw) & (raw > -10000)
        v = half_away(raw, 1 if co2 else 10)
        v[~ok] = np.nan
        vals[name] = v
    day = clock // DAY
    occ = week[((day + 5) % 7) * 1440 + (clock % DAY) // 60] & ~np.isin(day, list(closed))
    wide = np.diff(clock) * 2 > 3 * iv[:-1]
    gap_before = np.concatenate([[True], wide])
    a = int(s.get("from", clock[0]))
    b = int(s.get("to", clock[-1] + iv[-1]))
    cov = coverage(week, closed, clock, iv, wide, a, b)

    co2 = vals["co2"]
    valid = occ & ~np.isnan(co2)
    t_valid = int(secs[valid].sum())
    limits = []
    for ppm in s["limits"]:
        above = valid & (co2 > ppm)
        prev = np.concatenate([[False], above[:-1]])
        new_run = above & (~prev | gap_before)
        run = np.cumsum(new_run)
        longest = None
        if above.any():
            lengths = np.bincount(run[above], weights=secs[above])[1:]
            counts = np.bincount(run[above])[1:]
            best = int(np.argmax(lengths))  # the first of the longest
            first = np.nonzero(new_run)[0][best]
            last = first + int(counts[best]) - 1
            longest = {"start": iso(clock[first]), "end": iso(clock[last] + iv[last]), "hours": lengths[best] / 3600}
        limits.append({"ppm": ppm, "hours": int(secs[above].sum()) / 3600,
                       "share": share(secs[above].sum(), t_valid), "longest": longest})

    above_outdoor = co2 - s["outdoor_ppm"]
    cat = np.select([above_outdoor <= 550, above_outdoor <= 800, above_outdoor <= 1350], [0, 1, 2], 3)
    occ_df = pd.DataFrame({"day": day[occ], "secs": secs[occ], "cat": cat[occ], "gap": gap_before[occ],
                           "valid": valid[occ], **{k: v[occ] for k, v in vals.items()}})
    occ_idx = np.nonzero(occ)[0]
    days = []
    day_extra = []
    ventilation = s.get("ventilation", "natural")
    mean_limit = 1000 if ventilation == "mechanical" else 1500
    school = {"mean_limit_ppm": mean_limit, "peak_ppm": 2000, "peak_limit_min": 20,
              "days": 0, "mean_met": 0, "peak_met": 0, "both_met": 0}
    names = ["I", "II", "III", "IV"]
    meeting = [0, 0, 0, 0]
    judged = 0
    for d, g in occ_df.groupby("day", sort=True):
        cat_secs = [int(g["secs"][g["valid"] & (g["cat"] == c)].sum()) for c in range(4)]
        met = met_of(cat_secs)
        # Runs above 2000 ppm break at gaps and at readings outside the
        # occupied hours (the day's rows are its occupied ones, in order).
        idx = occ_idx[g.index.to_numpy()]
        broken = gap_before[idx] | np.concatenate([[True], np.diff(idx) > 1])
        peak = longest_run(g["valid"].to_numpy() & (g["co2"].to_numpy() > 2000), g["secs"].to_numpy(), broken)
        entry = {"date": (datetime(2000, 1, 1) + timedelta(days=int(d))).date().isoformat(),
                 "readings": len(g), "errors": int(sum(g[k].isna().sum() for k in vals)),
                 "occupied_hours": int(g["secs"].sum()) / 3600, "met_95": names[met] if met is not None else None,
                 "above_hours": [int(g["secs"][g["valid"] & (g["co2"] > ppm)].sum()) / 3600 for ppm in s["limits"]],
                 "longest_above_2000_min": peak / 60}
        peak_secs = int(g["secs"][g["valid"] & (g["co2"] > 2000)].sum())
        for k in vals:
            col = g[k].dropna()
            entry[k] = channel_stats(col, 1 if k == "co2" else 10)
            entry[k]["valid"] = len(col)
            entry[k]["errors"] = int(g[k].isna().sum())
        if met is not None:
            judged += 1
            for c in range(met, 4):
                meeting[c] += 1
            mean_ok = entry["co2"]["mean"] < mean_limit
            peak_ok = peak <= 20 * 60
            school["days"] += 1
            school["mean_met"] += int(mean_ok)
            school["peak_met"] += int(peak_ok)
            school["both_met"] += int(mean_ok and peak_ok)
        good = met is not None and met <= 1 and peak_secs <= 0.01 * sum(cat_secs)
        if s.get("profile") == "school":
            good = good and met is not None and mean_ok and peak_ok
        days.append(entry)
        day_extra.append((int(d), good, int(g["secs"].sum()), g["co2"].dropna()))

    weeks = []
    for (d, good, t, col), entry in zip(day_extra, days):
        monday = d - (d + 5) % 7
        if not weeks or weeks[-1]["monday"] != monday:
            weeks.append({"monday": monday, "days": 0, "good_days": 0, "secs": 0, "co2": [],
                          "above": [0.0] * len(s["limits"])})
        w = weeks[-1]
        w["days"] += 1
        w["good_days"] += int(good)
        w["secs"] += t
        w["co2"].append(col)
        w["above"] = [a + b for a, b in zip(w["above"], entry["above_hours"])]
    weeks_out = []
    for w in weeks:
        co2_week = pd.concat(w["co2"])
        weeks_out.append({"week": (datetime(2000, 1, 1) + timedelta(days=w["monday"])).date().isoformat(),
                          "days": w["days"], "good_days": w["good_days"], "occupied_hours": w["secs"] / 3600,
                          "co2_mean": float(rounded(co2_week.mean(), 10)) if len(co2_week) else None,
                          "co2_max": float(co2_week.max()) if len(co2_week) else None, "above_hours": w["above"]})

    cat_t = [int(secs[valid & (cat == c)].sum()) for c in range(4)]
    met = met_of(cat_t)
    en = {names[c]: share(cat_t[c], t_valid) for c in range(4)}
    en["met_95"] = names[met] if met is not None else None
    en["days_meeting"] = {names[c]: share(meeting[c], judged) for c in range(4)}

    c = co2
    uba = {"below_1000": share(secs[valid & (c < 1000)].sum(), t_valid),
           "1000_2000": share(secs[valid & (c >= 1000) & (c <= 2000)].sum(), t_valid),
           "above_2000": share(secs[valid & (c > 2000)].sum(), t_valid)}

    lo, hi = s["temperature_band_c"]
    if s["unit"] in ("F", "f"):
        lo, hi = (float(half_away(np.array([x * 9 / 5 + 32]), 10)[0]) for x in (lo, hi))
    comfort = {}
    for k, (x, y) in (("temperature", (lo, hi)), ("humidity", tuple(s["humidity_band"]))):
        ok = occ & ~np.isnan(vals[k])
        v = vals[k]
        comfort[k] = share(secs[ok & (v >= x) & (v <= y)].sum(), secs[ok].sum())

    errors = int(sum(np.isnan(vals[k][occ]).sum() for k in vals))
    out = {"logger": s.get("logger", ""), "from": iso(a), "to": iso(b),
           "intervals_s": sorted(set(int(x) for x in iv)), "occupied_hours": int(secs[occ].sum()) / 3600,
           "coverage": cov, "limits": limits, "days": days, "weeks": weeks_out, "en16798": en, "uba": uba, "comfort": comfort,
           "school": school if s.get("profile") == "school" else None,
           "excluded": {"errors": errors, "gap_hours": cov["gap_hours"], "duplicates": duplicates}}
    out["verdict"] = verdict(out)
    return out


def verdict(out):
    """The rule of docs/report.md: from EN 16798-1 and the time above 2000 ppm."""
    met, above = out["en16798"]["met_95"], out["uba"]["above_2000"]
    if met is None:
        return None
    m = ["I", "II", "III", "IV"].index(met)
    level = "poor" if m > 2 or above > 0.05 else ("good" if m <= 1 and above <= 0.01 else "attention")
    school = out["school"]
    if school and school["days"]:
        failing = school["days"] - school["both_met"]
        if 2 * failing > school["days"]:
            level = "poor"
        elif failing and level == "good":
            level = "attention"
    return level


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
        df = pd.read_csv(rows, dtype={"clock": np.int64, "temperature": float, "co2": float, "humidity": float,
                                      "interval": np.int64})
    t1 = time.perf_counter()
    out = figures(df, settings)
    t2 = time.perf_counter()
    if "--time" in sys.argv[3:]:
        print(f"read {t1 - t0:.6f} compute {t2 - t1:.6f}", file=sys.stderr)
    json.dump(out, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
