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
work=$(mktemp -d /tmp/tpvconfig-bench-import.XXXXXX)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/core/sitetools/printer_site.sh
. "$(dirname "$0")/printer_site.sh"

# The source site and its export.
site "$work/source"
printers "$work/source" "$printers"
"$program" --root "$work/source" --export "$work/site.json" >/dev/null
bytes=$(stat -c %s "$work/site.json")
# The shell's side: the file parsed by SQLite's own JSON reader, its printer
# rows inserted as they come.
cat >"$work/printer.sql" <<SQL
BEGIN;
DELETE FROM printer;
INSERT INTO printer SELECT value ->> 0, value ->> 1, value ->> 2
    FROM json_each(readfile('$work/site.json'), '\$.tablas[1].filas');
COMMIT;
SQL

# A fresh site to import into, copied anew before every run.
site "$work/pristine"
sqlite3 "$work/pristine/talpiron/tpv/TLPNSYS.MDB" "DELETE FROM printer;"

fresh() {
    rm -rf "$work/target"
    cp -r "$work/pristine" "$work/target"
}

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
import_median=$(printf '%s\n' "${import_times[@]}" | median)
shell_median=$(printf '%s\n' "${shell_times[@]}" | median)
peak_kib=$(printf '%s\n' "${peaks[@]}" | median)
before_median=0
before_peak=0
if [[ -n $before ]]; then
    before_median=$(printf '%s\n' "${before_times[@]}" | median)
    before_peak=$(printf '%s\n' "${before_peaks[@]}" | median)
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
