#!/usr/bin/env bash
# Round trips to the catalogue per user action through a relay that adds a
# round trip of ROUND_TRIP_MS (default 100), and the time to the window
# taking keys against a minimal Qt window in the same run; then the start-up
# as a user waits for it, from exec to the window painted and focused on a
# bare X server, against the least Qt program started the same way: RUNS
# paired runs (default 5), medians.
#   bench_catalogue_latency.sh BUILD_DIR [ROUND_TRIP_MS] [RUNS]
set -euo pipefail

build=$1
round_trip=${2:-100}
runs=${3:-5}
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/../bench_common.sh"
start_bench_standin

root="$STANDIN_DIR/C"
standin_site "$root"
cp "$bench_top/demo/p.inf" "$root/talpiron/tpv/p.inf"
# The first start makes the tables; terminal 1 then gets a row to load and save.
"$build/src/tpvconfig" --root "$root" --odbc-driver "PostgreSQL Unicode" --check 2>/dev/null ||
    { echo "bench_catalogue_latency: --check fails on the bench site" >&2; exit 1; }
sqlite3 "$root/talpiron/tpv/TLPNSYS.MDB" \
    "INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon, pconfidioma)
     VALUES ('1', 1, 'LPT1', '0', '3');"

"$build/bench/gui/bench_catalogue_latency" "$root" "$port" "$round_trip"

# The start-up from exec, on an X server of its own with a black root and no
# window manager.
Xvfb -displayfd 3 -br -nolisten tcp -screen 0 1280x1024x24 3>"$STANDIN_DIR/display" \
    >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; stop_standin' EXIT INT TERM
for ((i = 0; i < 100; ++i)); do
    [[ -s "$STANDIN_DIR/display" ]] && break
    sleep 0.1
done
display=$(cat "$STANDIN_DIR/display")
[[ -n $display ]] || { echo "bench_catalogue_latency: Xvfb did not start" >&2; exit 1; }
program_times=()
minimal_times=()
for ((i = 0; i < runs; ++i)); do
    program_times+=("$(DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$build/bench/gui/first_paint" \
        "$build/src/tpvconfig" --root "$root" --odbc-driver "PostgreSQL Unicode" 2>/dev/null)")
    minimal_times+=("$(DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$build/bench/gui/first_paint" \
        "$build/bench/gui/minimal_window" 2>/dev/null)")
done
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true
program_median=$(median "${program_times[@]}")
minimal_median=$(median "${minimal_times[@]}")
awk -v runs="$runs" -v program="$program_median" -v minimal="$minimal_median" 'BEGIN {
    printf "\nstart-up from exec to the window painted and focused (Xvfb, no window manager),\n"
    printf "medians of %d paired runs\n", runs
    printf "  tpvconfig            %8.1f ms\n", program / 1000
    printf "  a minimal Qt window  %8.1f ms\n", minimal / 1000
    printf "  ratio                %8.2f\n", program / minimal
}'
