#!/usr/bin/env bash
# --probe-scale against a device that never stops sending (a pseudo-terminal
# fed from /dev/urandom): its peak memory, time and output against
# --version's in the same run. All three must stay flat, whatever arrives.
#   bench_probe_flood.sh TPVCONFIG [RUNS]
set -euo pipefail

program=$1
runs=${2:-5}
work=$(mktemp -d /tmp/tpvconfig-bench-flood.XXXXXX)
feeder=""
cleanup() {
    [[ -n "$feeder" ]] && kill "$feeder" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/site/talpiron/tpv"
sqlite3 "$work/site/talpiron.MDB" \
    "CREATE TABLE talpiron (cod TEXT(10), unidad TEXT(10)); INSERT INTO talpiron VALUES ('4', 'C');"
sqlite3 "$work/site/talpiron/tpv/TLPNSYS.MDB" \
    "CREATE TABLE con (ConTipo TEXT(1), ConServer TEXT(50), catalogo TEXT(20));
     INSERT INTO con VALUES ('0', '', '');"
"$program" --root "$work/site" --report >/dev/null 2>&1 || true
sqlite3 "$work/site/talpiron/tpv/TLPNSYS.MDB" "INSERT INTO bascula VALUES (7, 1, 9600, 8, 'n', 1);"

socat pty,raw,echo=0,link="$work/scale" SYSTEM:'cat /dev/urandom' 2>/dev/null &
feeder=$!
for _ in $(seq 50); do [[ -e "$work/scale" ]] && break; sleep 0.1; done

measure() { # prints "seconds kib"
    /usr/bin/time -o "$work/time" -f '%e %M' "$@" >"$work/out" 2>/dev/null || true
    cat "$work/time"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

probe_s=(); probe_kib=(); base_s=(); base_kib=(); printed=0
for ((i = 0; i < runs; ++i)); do
    read -r s k < <(measure "$program" --root "$work/site" --com "1=$work/scale" --probe-scale 7)
    probe_s+=("$s"); probe_kib+=("$k")
    printed=$(stat -c %s "$work/out")
    read -r s k < <(measure "$program" --version)
    base_s+=("$s"); base_kib+=("$k")
done

awk -v runs="$runs" -v ps="$(printf '%s\n' "${probe_s[@]}" | median)" \
    -v pk="$(printf '%s\n' "${probe_kib[@]}" | median)" \
    -v bs="$(printf '%s\n' "${base_s[@]}" | median)" \
    -v bk="$(printf '%s\n' "${base_kib[@]}" | median)" -v out="$printed" 'BEGIN {
    printf "--probe-scale against a flooding device, medians of %d runs each\n", runs
    printf "  time         %6.2f s   (--version %5.2f s)\n", ps, bs
    printf "  peak memory  %6.1f MiB (--version %5.1f MiB), ratio %.2f\n", pk / 1024, bk / 1024, pk / bk
    printf "  printed      %6d bytes\n", out
}'
