#!/usr/bin/env bash
# Round trips to the catalogue per user action through a relay that adds a
# round trip of ROUND_TRIP_MS (default 100), and the time to the window
# taking keys against a minimal Qt window in the same run.
#   bench_catalogue_latency.sh BUILD_DIR [ROUND_TRIP_MS]
set -euo pipefail

build=$1
round_trip=${2:-100}
here=$(cd "$(dirname "$0")" && pwd)
top="$here/../.."
scripts="$top/scripts"

# shellcheck source=scripts/standin.sh
. "$scripts/standin.sh"
port=$("$scripts/free-port.sh")
start_standin "$port" TPVBENCH "$top/tests/support/catalogue.sql" >/dev/null

root="$STANDIN_DIR/C"
mkdir -p "$root/talpiron/tpv"
cp "$top/demo/p.inf" "$root/talpiron/tpv/p.inf"
sqlite3 "$root/talpiron.MDB" \
    "CREATE TABLE talpiron (cod TEXT(10), unidad TEXT(10)); INSERT INTO talpiron VALUES ('4', 'C');"
sqlite3 "$root/talpiron/tpv/TLPNSYS.MDB" \
    "CREATE TABLE con (ConTipo TEXT(1), ConServer TEXT(50), catalogo TEXT(20));
     INSERT INTO con VALUES ('8', '127.0.0.1,$port', 'TPVBENCH');"
# The first start makes the tables; terminal 1 then gets a row to load and save.
"$build/src/tpvconfig" --root "$root" --odbc-driver "PostgreSQL Unicode" --check 2>/dev/null ||
    { echo "bench_catalogue_latency: --check fails on the bench site" >&2; exit 1; }
sqlite3 "$root/talpiron/tpv/TLPNSYS.MDB" \
    "INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon, pconfidioma)
     VALUES ('1', 1, 'LPT1', '0', '3');"

"$build/bench/gui/bench_catalogue_latency" "$root" "$port" "$round_trip"
