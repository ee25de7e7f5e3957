#!/usr/bin/env bash
# What --export costs against the sqlite3 shell writing the same six tables
# as JSON (sqlite3 -json), and the peak memory of each: a site of many
# printers, both sides timed in the same run, alternating, medians compared.
#   bench_export.sh TPVCONFIG [RUNS] [PRINTERS]
set -euo pipefail

program=$1
runs=${2:-5}
count=${3:-100000}
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/../../bench_common.sh"
scratch export

site "$work/source"
printers "$work/source" "$count"
database="$work/source/talpiron/tpv/TLPNSYS.MDB"
tables="SELECT * FROM con; SELECT * FROM printer; SELECT * FROM pconfig;
        SELECT * FROM bascula; SELECT * FROM proximidad; SELECT * FROM Cashconnect;"
shell=(sqlite3 -json -cmd ".output $work/shell.json" "$database" "$tables")

export_times=()
shell_times=()
export_peaks=()
shell_peaks=()
for ((i = 0; i < runs; ++i)); do
    export_times+=("$(elapsed_us "$program" --root "$work/source" --export "$work/site.json")")
    shell_times+=("$(elapsed_us "${shell[@]}")")
    export_peaks+=("$(peak_kib "$program" --root "$work/source" --export "$work/site.json")")
    shell_peaks+=("$(peak_kib "${shell[@]}")")
done
bytes=$(stat -c %s "$work/site.json")
export_median=$(median "${export_times[@]}")
shell_median=$(median "${shell_times[@]}")
export_peak=$(median "${export_peaks[@]}")
shell_peak=$(median "${shell_peaks[@]}")

awk -v runs="$runs" -v n="$count" -v bytes="$bytes" -v tpv="$export_median" \
    -v shell="$shell_median" -v peak="$export_peak" -v shellpeak="$shell_peak" 'BEGIN {
    printf "--export of %d printers (%.1f MiB), medians of %d runs each\n", n, bytes / 1048576, runs
    printf "  tpvconfig --export   %8.3f s\n", tpv / 1e6
    printf "  sqlite3 -json        %8.3f s\n", shell / 1e6
    printf "  ratio                %8.2f (goal: 2 at most)\n", tpv / shell
    printf "  peak memory          %8.1f MiB (sqlite3 -json: %.1f MiB; goal: 40 at most)\n",
        peak / 1024, shellpeak / 1024
}'
