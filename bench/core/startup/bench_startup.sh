#!/usr/bin/env bash
# What a start costs: `tpvconfig --check` on a good site (catalogue on the
# SQL stand-in, nothing answering the server search) against
# `tpvconfig --help`, which starts nothing. Both are timed in the same run,
# alternating, and the medians are compared.
#   bench_startup.sh TPVCONFIG [RUNS]
set -euo pipefail

program=$1
runs=${2:-21}
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../../../scripts"

# shellcheck source=scripts/standin.sh
. "$scripts/standin.sh"
port=$("$scripts/free-port.sh")
start_standin "$port" TPVBENCH "$here/../../../tests/support/catalogue.sql" >/dev/null

root="$STANDIN_DIR/C"
mkdir -p "$root/talpiron/tpv"
sqlite3 "$root/talpiron.MDB" \
    "CREATE TABLE talpiron (cod TEXT(10), unidad TEXT(10)); INSERT INTO talpiron VALUES ('4', 'C');"
sqlite3 "$root/talpiron/tpv/TLPNSYS.MDB" \
    "CREATE TABLE con (ConTipo TEXT(1), ConServer TEXT(50), catalogo TEXT(20));
     INSERT INTO con VALUES ('8', '127.0.0.1,$port', 'TPVBENCH');"
check=("$program" --root "$root" --odbc-driver "PostgreSQL Unicode" --check)

# The first start creates the tables; the site is "good" from then on.
"${check[@]}" 2>/dev/null || { echo "bench_startup: --check fails on the bench site" >&2; exit 1; }

elapsed_us() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

check_times=()
help_times=()
for ((i = 0; i < runs; ++i)); do
    check_times+=("$(elapsed_us "${check[@]}")")
    help_times+=("$(elapsed_us "$program" --help)")
done
check_median=$(printf '%s\n' "${check_times[@]}" | median)
help_median=$(printf '%s\n' "${help_times[@]}" | median)

awk -v runs="$runs" -v check="$check_median" -v help="$help_median" 'BEGIN {
    printf "start-up, medians of %d runs each\n", runs
    printf "  --check on a good site : %8.1f ms\n", check / 1000
    printf "  --help (baseline)      : %8.1f ms\n", help / 1000
    printf "  ratio                  : %8.2fx (target <= 10x)\n", check / help
}'
