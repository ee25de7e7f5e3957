#!/usr/bin/env bash
# What --sheet costs beyond the program's start: a site of 120 terminals and
# PRINTERS printers, against --check (the same start-up on the same site,
# nothing drawn), both timed in the same run, alternating, medians compared.
# The processor time of both is given too: on a machine other programs keep
# busy it is the figure that does not grow with their load. The peak memory
# on the same site with a tenth of the printers shows whether the sheet's
# memory grows with the printer table.
#   bench_sheet.sh TPVCONFIG [RUNS] [PRINTERS]
set -euo pipefail

program=$1
runs=${2:-5}
count=${3:-409000}
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/../../bench_common.sh"
scratch sheet

# 120 terminals, each on a printer of its own, the first on LPT1 and the
# rest on Ethernet printers by host.
terminals() {
    local root=$1
    sqlite3 "$root/talpiron/tpv/TLPNSYS.MDB" \
        "DELETE FROM printer;
         WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $2)
         INSERT INTO printer SELECT i, 'Impresora compatible número ' || i, '2' FROM n;
         DELETE FROM pconfig;
         WITH RECURSIVE t(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM t WHERE i < 120)
         INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon)
             SELECT i, i * 3, '10.0.' || (i / 100) || '.' || (i % 100), '1' FROM t;"
}

site "$work/site"
terminals "$work/site" "$count"
site "$work/small"
terminals "$work/small" $((count / 10))

sheet_times=()
check_times=()
sheet_cpu=()
check_cpu=()
for ((i = 0; i < runs; ++i)); do
    sheet_times+=("$(elapsed_us "$program" --root "$work/site" --sheet "$work/hoja.pdf")")
    check_times+=("$(elapsed_us "$program" --root "$work/site" --check)")
    sheet_cpu+=("$(cpu_us "$program" --root "$work/site" --sheet "$work/hoja.pdf")")
    check_cpu+=("$(cpu_us "$program" --root "$work/site" --check)")
done
[[ -s $work/hoja.pdf ]] || { echo "bench_sheet: --sheet wrote no PDF" >&2; exit 1; }
sheet_median=$(median "${sheet_times[@]}")
check_median=$(median "${check_times[@]}")
sheet_cpu_median=$(median "${sheet_cpu[@]}")
check_cpu_median=$(median "${check_cpu[@]}")
peak_large=$(peak_kib "$program" --root "$work/site" --sheet "$work/hoja.pdf")
peak_small=$(peak_kib "$program" --root "$work/small" --sheet "$work/hoja.pdf")

awk -v runs="$runs" -v n="$count" -v sheet="$sheet_median" -v check="$check_median" \
    -v large="$peak_large" -v small="$peak_small" -v sheet_cpu="$sheet_cpu_median" \
    -v check_cpu="$check_cpu_median" 'BEGIN {
    extra = (sheet - check) / 1e6
    printf "--sheet of 120 terminals and %d printers, medians of %d runs each\n", n, runs
    printf "  tpvconfig --sheet        %8.3f s\n", sheet / 1e6
    printf "  tpvconfig --check        %8.3f s (the start alone)\n", check / 1e6
    printf "  beyond the start         %8.3f s (goal: 1 s at most)%s\n", extra,
        (extra > 1 ? "  GOAL MISSED" : "")
    printf "  processor time beyond    %8.3f s (--sheet %.3f s, --check %.3f s)\n",
        (sheet_cpu - check_cpu) / 1e6, sheet_cpu / 1e6, check_cpu / 1e6
    printf "  peak memory              %8.1f MiB, %.1f MiB with %d printers: ratio %.2f (goal: 1.5 at most)%s\n",
        large / 1024, small / 1024, n / 10, large / small, (large / small > 1.5 ? "  GOAL MISSED" : "")
}'
