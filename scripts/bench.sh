#!/usr/bin/env bash
# Builds in Release and runs the benchmarks, each printing its figures as
# ratios against a baseline measured in the same run.
#   scripts/bench.sh [RUNS]   RUNS: how many runs each side gets
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build="$top/build-release"

"$here/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DTPV_BENCH_SWITCHES=ON
cmake --build "$build" --parallel 2 --target bench_printer_import bench_printer_list tpvconfig \
    bench_catalogue_latency first_paint minimal_window bench_history_save bench_history_panel \
    bench_history_filter bench_terminal_copy
# Each benchmark runs whatever the one before it found; the missed goals are
# named together at the end, and make the script fail.
failed=()
run() {
    "$@" || failed+=("$(basename "$1")")
}

run "$build/bench/core/printers/bench_printer_import" "$@"
echo
run "$build/bench/core/printers/bench_printer_list" "$@"
echo
run "$top/bench/core/startup/bench_startup.sh" "$build/src/tpvconfig" "$@"
echo
run "$top/bench/core/sitetools/bench_report.sh" "$build/src/tpvconfig" "$@"
echo
for printers in 100000 409000; do
    run "$top/bench/core/sitetools/bench_report_tables.sh" "$build/src/tpvconfig" "${1:-5}" "$printers"
    echo
done
for printers in 100000 409000; do
    run "$top/bench/core/sitetools/bench_import.sh" "$build/src/tpvconfig" "${1:-5}" "$printers"
    echo
done
for printers in 100000 409000; do
    run "$top/bench/core/sitetools/bench_export.sh" "$build/src/tpvconfig" "${1:-5}" "$printers"
    echo
done
run "$top/bench/core/sheet/bench_sheet.sh" "$build/src/tpvconfig" "${1:-5}" 409000
echo
run "$top/bench/core/serial/bench_probe_flood.sh" "$build/src/tpvconfig" "$@"
echo
run "$top/bench/gui/bench_catalogue_latency.sh" "$build" 100 "${1:-5}"
echo
run "$build/bench/core/history/bench_history_save" "$@"
echo
run "$build/bench/core/history/bench_history_filter" "$@"
echo
run "$top/bench/core/history/bench_history.sh" "$build/src/tpvconfig" "$@"
echo
run "$top/bench/core/history/bench_history_floor.sh" "$build/src/tpvconfig" "${1:-3}" 20000 100000 409000
echo
run "$build/bench/gui/bench_history_panel" "$@"
echo
run "$build/bench/core/terminalcopy/bench_terminal_copy" "$@"

if ((${#failed[@]} > 0)); then
    echo "bench.sh: a goal missed or a benchmark failed in: ${failed[*]}" >&2
    exit 1
fi
