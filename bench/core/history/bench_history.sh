#!/usr/bin/env bash
# What the history costs the two commands that write the most and the start
# that reads the most: --import of a site file of many printers (~50 MiB)
# into a fresh site, and a start (--check) on a site of 100,000 printers,
# each with the history and without it (TPVCONFIG_BENCH_SIN_HISTORIAL, which
# only a build with -DTPV_BENCH_SWITCHES=ON reads), timed in the same run,
# alternating, medians compared.
#   bench_history.sh TPVCONFIG [RUNS] [IMPORTED_PRINTERS]
set -euo pipefail

program=$1
runs=${2:-5}
imported=${3:-409000}
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/../../bench_common.sh"
scratch history
start_bench_standin

without() { TPVCONFIG_BENCH_SIN_HISTORIAL=1 "$@"; }

# --- start-up on 100,000 printers -----------------------------------------
root="$work/start"
site "$root"
reach_standin "$root"
check=("$program" --root "$root" --odbc-driver "PostgreSQL Unicode" --check)
"${check[@]}" >/dev/null 2>&1 || { echo "bench_history: --check fails on the bench site" >&2; exit 1; }
printers "$root" 100000
# The printers came from outside: the first start records them once.
"${check[@]}" >/dev/null 2>&1
if [ "$(sqlite3 "$root/talpiron/tpv/TLPNSYS.MDB" "SELECT filas FROM tpvconfig_huellas WHERE tabla = 'printer'")" != 100000 ]; then
    echo "bench_history: the start did not take the printers into the history" >&2
    exit 1
fi

with_times=()
without_times=()
for ((i = 0; i < runs * 3; ++i)); do
    with_times+=("$(elapsed_us "${check[@]}")")
    without_times+=("$(elapsed_us without "${check[@]}")")
done
with_median=$(median "${with_times[@]}")
without_median=$(median "${without_times[@]}")
awk -v runs="$((runs * 3))" -v w="$with_median" -v wo="$without_median" 'BEGIN {
    printf "start-up (--check) on 100000 printers, medians of %d runs each\n", runs
    printf "  with the history     %8.1f ms\n", w / 1000
    printf "  without (baseline)   %8.1f ms\n", wo / 1000
    printf "  ratio                %8.2fx (goal <= 1.1x)\n", w / wo
}'
echo

# --- --import of a large site file ------------------------------------------
import_sites "$imported"

with_times=()
without_times=()
for ((i = 0; i < runs; ++i)); do
    fresh
    with_times+=("$(elapsed_us "$program" --root "$work/target" --import "$work/site.json")")
    fresh
    without_times+=("$(elapsed_us without "$program" --root "$work/target" --import "$work/site.json")")
done
with_median=$(median "${with_times[@]}")
without_median=$(median "${without_times[@]}")
awk -v runs="$runs" -v n="$imported" -v bytes="$bytes" -v w="$with_median" -v wo="$without_median" 'BEGIN {
    printf "--import of %d printers (%.1f MiB), medians of %d runs each\n", n, bytes / 1048576, runs
    printf "  with the history     %8.3f s\n", w / 1e6
    printf "  without (baseline)   %8.3f s\n", wo / 1e6
    printf "  ratio                %8.2fx (goal <= 1.3x)\n", w / wo
}'
