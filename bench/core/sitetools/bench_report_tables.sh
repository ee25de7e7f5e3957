#!/usr/bin/env bash
# What --report costs on a site of many printers against the sqlite3 shell
# reading the same tables and finding their repeated codes with GROUP BY:
# both sides timed in the same run, alternating, medians compared. BEFORE,
# when given, is another tpvconfig (the one before a change) timed in the
# same runs.
#   bench_report_tables.sh TPVCONFIG [RUNS] [PRINTERS] [BEFORE]
set -euo pipefail

program=$1
runs=${2:-5}
count=${3:-100000}
before=${4:-}
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/../../bench_common.sh"
scratch report

site "$work/site"
printers "$work/site" "$count"
database="$work/site/talpiron/tpv/TLPNSYS.MDB"
tables="SELECT * FROM con;
        SELECT * FROM printer;
        SELECT prnCod, count(*) FROM printer GROUP BY prnCod HAVING count(*) > 1;
        SELECT * FROM pconfig;
        SELECT pconfTpv, count(*) FROM pconfig GROUP BY pconfTpv HAVING count(*) > 1;
        SELECT * FROM bascula;
        SELECT BasCod, count(*) FROM bascula GROUP BY BasCod HAVING count(*) > 1;
        SELECT * FROM proximidad;
        SELECT * FROM Cashconnect;"
shell=(sqlite3 -cmd ".output $work/shell.txt" "$database" "$tables")

report_times=()
shell_times=()
before_times=()
for ((i = 0; i < runs; ++i)); do
    report_times+=("$(elapsed_us "$program" --root "$work/site" --report)")
    shell_times+=("$(elapsed_us "${shell[@]}")")
    if [[ -n $before ]]; then
        before_times+=("$(elapsed_us "$before" --root "$work/site" --report)")
    fi
done
report_median=$(median "${report_times[@]}")
shell_median=$(median "${shell_times[@]}")
before_median=0
if [[ -n $before ]]; then
    before_median=$(median "${before_times[@]}")
fi

awk -v runs="$runs" -v n="$count" -v report="$report_median" -v shell="$shell_median" \
    -v before="$before_median" 'BEGIN {
    printf "--report of %d printers, medians of %d runs each\n", n, runs
    printf "  tpvconfig --report       %8.3f s\n", report / 1e6
    printf "  sqlite3 and GROUP BY     %8.3f s\n", shell / 1e6
    printf "  ratio                    %8.2f (goal: 3 at most)\n", report / shell
    if (before > 0)
        printf "  before: --report         %8.3f s, ratio %.2f\n", before / 1e6, before / shell
}'
