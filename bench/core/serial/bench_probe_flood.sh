#!/usr/bin/env bash
# --probe-scale against a device that never stops sending (a pseudo-terminal
# fed from /dev/urandom): its peak memory, time and output against
# --version's in the same run. All three must stay flat, whatever arrives.
#   bench_probe_flood.sh TPVCONFIG [RUNS]
set -euo pipefail

program=$1
runs=${2:-5}
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/../../bench_common.sh"
scratch flood
feeder=""
cleanup() {
    if [[ -n $feeder ]]; then kill "$feeder" 2>/dev/null || true; fi
    bench_cleanup
}
trap cleanup EXIT

site "$work/site"
sqlite3 "$work/site/talpiron/tpv/TLPNSYS.MDB" "INSERT INTO bascula VALUES (7, 1, 9600, 8, 'n', 1);"

socat pty,raw,echo=0,link="$work/scale" SYSTEM:'cat /dev/urandom' 2>/dev/null &
feeder=$!
for _ in $(seq 50); do [[ -e "$work/scale" ]] && break; sleep 0.1; done

measure() { # prints "seconds kib"
    /usr/bin/time -o "$work/time" -f '%e %M' "$@" >"$work/out" 2>/dev/null || true
    cat "$work/time"
}

probe_s=(); probe_kib=(); base_s=(); base_kib=(); printed=0
for ((i = 0; i < runs; ++i)); do
    read -r s k < <(measure "$program" --root "$work/site" --com "1=$work/scale" --probe-scale 7)
    probe_s+=("$s"); probe_kib+=("$k")
    printed=$(stat -c %s "$work/out")
    read -r s k < <(measure "$program" --version)
    base_s+=("$s"); base_kib+=("$k")
done

awk -v runs="$runs" -v ps="$(median "${probe_s[@]}")" \
    -v pk="$(median "${probe_kib[@]}")" \
    -v bs="$(median "${base_s[@]}")" \
    -v bk="$(median "${base_kib[@]}")" -v out="$printed" 'BEGIN {
    printf "--probe-scale against a flooding device, medians of %d runs each\n", runs
    printf "  time         %6.2f s   (--version %5.2f s)\n", ps, bs
    printf "  peak memory  %6.1f MiB (--version %5.1f MiB), ratio %.2f\n", pk / 1024, bk / 1024, pk / bk
    printf "  printed      %6d bytes\n", out
}'
