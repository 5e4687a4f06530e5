#!/usr/bin/env bash
# What SQLite's own check of an archive costs, for the choice of what is
# checked when an archive is opened for writing (docs/archive.md, "A damaged
# archive"): a synthetic archive of 50 loggers x a year of one-minute
# readings (the reading table as the archive keeps it, 26.3 million rows),
# then PRAGMA quick_check of the whole file, of a file of one logger and of one
# small table. Needs the sqlite3 shell and about 1 GB in TMPDIR.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
reading="CREATE TABLE reading (logger_key BIGINT NOT NULL, logger_clock BIGINT NOT NULL, utc BIGINT NOT NULL,
  temperature DOUBLE PRECISION NOT NULL, co2 DOUBLE PRECISION NOT NULL, humidity DOUBLE PRECISION NOT NULL,
  unit CHAR(1) NOT NULL, download_key BIGINT NOT NULL, PRIMARY KEY (logger_key, logger_clock)) WITHOUT ROWID;
CREATE TABLE download (download_key INTEGER PRIMARY KEY, logger_key BIGINT NOT NULL, source TEXT NOT NULL);"
fill() { # loggers minutes
    echo "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; $reading
WITH RECURSIVE l(k) AS (SELECT 1 UNION ALL SELECT k+1 FROM l WHERE k<$1),
 m(c) AS (SELECT 0 UNION ALL SELECT c+60 FROM m WHERE c<($2-1)*60)
INSERT INTO reading SELECT k, c, c+700000000, 20.0+(c%100)/10.0, 400+(c%977), 40.0+(c%300)/10.0, 'C',
  k*100+c/320000 FROM l, m ORDER BY k, c;
WITH RECURSIVE n(d) AS (SELECT 1 UNION ALL SELECT d+1 FROM n WHERE d<$1*99)
INSERT INTO download SELECT d, d/99+1, 'COM3 (/dev/ttyUSB0)' FROM n;"
}
timed() { # label file pragma
    local start end
    sqlite3 "$2" "$3" >/dev/null # once into the page cache
    start=$(date +%s%N)
    for _ in 1 2 3; do sqlite3 "$2" "$3" >/dev/null; done
    end=$(date +%s%N)
    printf '%-58s %8.1f ms\n' "$1" "$(echo "($end - $start) / 3000000" | bc -l)"
}
fill 50 525600 | sqlite3 "$work/year50.sqlite" >/dev/null
fill 1 600000 | sqlite3 "$work/one-logger.sqlite" >/dev/null
echo "50 loggers x a year: $(stat -c %s "$work/year50.sqlite") bytes; one logger, 600 000 readings: $(stat -c %s "$work/one-logger.sqlite") bytes"
timed "PRAGMA quick_check, 50 loggers x a year (cached)" "$work/year50.sqlite" "PRAGMA quick_check(1)"
timed "PRAGMA quick_check, one logger, 600 000 readings (cached)" "$work/one-logger.sqlite" "PRAGMA quick_check(1)"
timed "PRAGMA quick_check(download), 50 loggers x a year" "$work/year50.sqlite" "PRAGMA quick_check(download)"
