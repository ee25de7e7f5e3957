#!/usr/bin/env bash
# What the catalogue costs --report: a site with many terminals, reported
# with its catalogue on the SQL stand-in against the same site with the
# catalogue out of reach (its checks skipped). Both are timed in the same
# run, alternating, and the medians are compared: the catalogue is read once,
# so the ratio must not grow with the number of terminals.
#   bench_report.sh TPVCONFIG [RUNS] [TERMINALS]
set -euo pipefail

program=$1
runs=${2:-5}
terminals=${3:-20000}
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/../../bench_common.sh"
start_bench_standin
closed=$("$bench_top/scripts/free-port.sh")

terminals_site() {
    local root=$1 server=$2
    standin_site "$root"
    "$program" --root "$root" --odbc-driver "PostgreSQL Unicode" --check 2>/dev/null
    sqlite3 "$root/talpiron/tpv/TLPNSYS.MDB" \
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $terminals)
         INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon, pconfidioma, idPerfil)
         SELECT i, 1, 'LPT1', '0', '0', 12 FROM n;
         UPDATE con SET ConServer = '127.0.0.1,$server';"
}
terminals_site "$STANDIN_DIR/with" "$port"
terminals_site "$STANDIN_DIR/without" "$closed"

with_times=()
without_times=()
for ((i = 0; i < runs; ++i)); do
    with_times+=("$(elapsed_us "$program" --root "$STANDIN_DIR/with" --odbc-driver "PostgreSQL Unicode" --report)")
    without_times+=("$(elapsed_us "$program" --root "$STANDIN_DIR/without" --odbc-driver "PostgreSQL Unicode" --report)")
done
with_median=$(median "${with_times[@]}")
without_median=$(median "${without_times[@]}")

awk -v runs="$runs" -v n="$terminals" -v with="$with_median" -v without="$without_median" 'BEGIN {
    printf "--report on %d terminals, medians of %d runs each\n", n, runs
    printf "  with the catalogue           : %8.1f ms\n", with / 1000
    printf "  without it (baseline)        : %8.1f ms\n", without / 1000
    printf "  ratio                        : %8.2fx (target <= 2x)\n", with / without
}'
