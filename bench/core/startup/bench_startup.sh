#!/usr/bin/env bash
# What a start costs: `tpvconfig --check` on a good site (catalogue on the
# SQL stand-in, nothing answering the server search) against
# `tpvconfig --help`, which starts nothing. Both are timed in the same run,
# alternating, and the medians are compared.
#   bench_startup.sh TPVCONFIG [RUNS]
set -euo pipefail

program=$1
runs=${2:-21}
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/../../bench_common.sh"
start_bench_standin

root="$STANDIN_DIR/C"
standin_site "$root"
check=("$program" --root "$root" --odbc-driver "PostgreSQL Unicode" --check)

# The first start creates the tables; the site is "good" from then on.
"${check[@]}" 2>/dev/null || { echo "bench_startup: --check fails on the bench site" >&2; exit 1; }

check_times=()
help_times=()
for ((i = 0; i < runs; ++i)); do
    check_times+=("$(elapsed_us "${check[@]}")")
    help_times+=("$(elapsed_us "$program" --help)")
done
check_median=$(median "${check_times[@]}")
help_median=$(median "${help_times[@]}")

awk -v runs="$runs" -v check="$check_median" -v help="$help_median" 'BEGIN {
    printf "start-up, medians of %d runs each\n", runs
    printf "  --check on a good site : %8.1f ms\n", check / 1000
    printf "  --help (baseline)      : %8.1f ms\n", help / 1000
    printf "  ratio                  : %8.2fx (target <= 10x)\n", check / help
}'
