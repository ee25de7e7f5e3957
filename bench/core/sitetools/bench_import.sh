#!/usr/bin/env bash
# What --import costs against the sqlite3 shell reading the same file with
# json_each and putting its printers in one transaction, and its peak memory
# per byte of the file: a site file of many printers (the largest the import
# accepts is 64 MiB), imported into a fresh site, both sides timed in the same
# run, alternating, medians compared. The other five tables hold a few rows
# and are left to the import alone. BEFORE, when given, is another tpvconfig
# (the one before a change) timed in the same runs.
#   bench_import.sh TPVCONFIG [RUNS] [PRINTERS] [BEFORE]
set -euo pipefail

program=$1
runs=${2:-5}
printers=${3:-409000}
before=${4:-}
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/../../bench_common.sh"
scratch import

import_sites "$printers"
import_floor_sql "$work/site.json" >"$work/printer.sql"

import_times=()
shell_times=()
before_times=()
peaks=()
before_peaks=()
for ((i = 0; i < runs; ++i)); do
    fresh
    import_times+=("$(elapsed_us "$program" --root "$work/target" --import "$work/site.json")")
    fresh
    shell_times+=("$(elapsed_us sqlite3 "$work/target/talpiron/tpv/TLPNSYS.MDB" ".read $work/printer.sql")")
    fresh
    peaks+=("$(peak_kib "$program" --root "$work/target" --import "$work/site.json")")
    if [[ -n $before ]]; then
        fresh
        before_times+=("$(elapsed_us "$before" --root "$work/target" --import "$work/site.json")")
        fresh
        before_peaks+=("$(peak_kib "$before" --root "$work/target" --import "$work/site.json")")
    fi
done
import_median=$(median "${import_times[@]}")
shell_median=$(median "${shell_times[@]}")
peak_kib=$(median "${peaks[@]}")
before_median=0
before_peak=0
if [[ -n $before ]]; then
    before_median=$(median "${before_times[@]}")
    before_peak=$(median "${before_peaks[@]}")
fi

awk -v runs="$runs" -v n="$printers" -v bytes="$bytes" -v imp="$import_median" \
    -v shell="$shell_median" -v peak="$peak_kib" -v before="$before_median" \
    -v before_peak="$before_peak" 'BEGIN {
    printf "--import of %d printers (%.1f MiB), medians of %d runs each\n", n, bytes / 1048576, runs
    printf "  tpvconfig --import   %8.3f s\n", imp / 1e6
    printf "  sqlite3 json_each    %8.3f s\n", shell / 1e6
    printf "  ratio                %8.2f (goal: 1.5 at most)\n", imp / shell
    printf "  peak memory          %8.1f MiB, %.2f bytes per file byte (goal: 2 at most)\n",
        peak / 1024, peak * 1024 / bytes
    if (before > 0) {
        printf "  before: --import     %8.3f s, ratio %.2f, peak %.1f MiB, %.2f bytes per file byte\n",
            before / 1e6, before / shell, before_peak / 1024, before_peak * 1024 / bytes
    }
}'
