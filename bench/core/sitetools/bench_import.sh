#!/usr/bin/env bash
# What --import costs against the sqlite3 shell putting the same rows in one
# transaction, and its peak memory per byte of the file: a site file of many
# printers (the largest the import accepts is 64 MiB), imported into a fresh
# site, both sides timed in the same run, alternating, medians compared.
#   bench_import.sh TPVCONFIG [RUNS] [PRINTERS]
set -euo pipefail

program=$1
runs=${2:-5}
printers=${3:-409000}
work=$(mktemp -d /tmp/tpvconfig-bench-import.XXXXXX)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/core/sitetools/printer_site.sh
. "$(dirname "$0")/printer_site.sh"

# The source site and its export.
site "$work/source"
printers "$work/source" "$printers"
"$program" --root "$work/source" --export "$work/site.json" >/dev/null
bytes=$(stat -c %s "$work/site.json")
# The shell's side: the same rows as one transaction of INSERTs.
sqlite3 "$work/source/talpiron/tpv/TLPNSYS.MDB" ".dump printer" |
    sed 's/^CREATE TABLE printer.*$/DELETE FROM printer;/' >"$work/printer.sql"

# A fresh site to import into, copied anew before every run.
site "$work/pristine"
sqlite3 "$work/pristine/talpiron/tpv/TLPNSYS.MDB" "DELETE FROM printer;"

fresh() {
    rm -rf "$work/target"
    cp -r "$work/pristine" "$work/target"
}

import_times=()
shell_times=()
peaks=()
for ((i = 0; i < runs; ++i)); do
    fresh
    import_times+=("$(elapsed_us "$program" --root "$work/target" --import "$work/site.json")")
    fresh
    shell_times+=("$(elapsed_us sqlite3 "$work/target/talpiron/tpv/TLPNSYS.MDB" ".read $work/printer.sql")")
    fresh
    peaks+=("$(peak_kib "$program" --root "$work/target" --import "$work/site.json")")
done
import_median=$(printf '%s\n' "${import_times[@]}" | median)
shell_median=$(printf '%s\n' "${shell_times[@]}" | median)
peak_kib=$(printf '%s\n' "${peaks[@]}" | median)

awk -v runs="$runs" -v n="$printers" -v bytes="$bytes" -v imp="$import_median" \
    -v shell="$shell_median" -v peak="$peak_kib" 'BEGIN {
    printf "--import of %d printers (%.1f MiB), medians of %d runs each\n", n, bytes / 1048576, runs
    printf "  tpvconfig --import   %8.3f s\n", imp / 1e6
    printf "  sqlite3 shell        %8.3f s\n", shell / 1e6
    printf "  ratio                %8.2f (goal: 1.5 at most)\n", imp / shell
    printf "  peak memory          %8.1f MiB, %.2f bytes per file byte (goal: 3 at most)\n",
        peak / 1024, peak * 1024 / bytes
}'
