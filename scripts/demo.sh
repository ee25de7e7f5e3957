#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window on a demo site in
# .demo/: drive C: at .demo/C, the catalogue on a private PostgreSQL server
# on loopback standing in for SQL Server. The server is stopped on exit; the
# site is kept, and the next run reopens it.
# Extra arguments go to the program (for example --check).
#   demo.sh --serve   only starts the server for the site and waits (Ctrl-C
#                     stops it), printing how to run the program by hand.
set -euo pipefail

serve=false
if [[ "${1:-}" == --serve ]]; then
    serve=true
    shift
fi

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build="$top/build"
demo="$top/.demo"
root="$demo/C"

"$here/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel 2 --target tpvconfig

mkdir -p "$demo"
chmod 755 "$demo"
# The catalogue's port is part of the site (con.ConServer): keep it between
# runs, and move the site along when another program has taken it meanwhile.
port=$(cat "$demo/port" 2>/dev/null || true)
if [[ -z "$port" ]] || (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    port=$("$here/free-port.sh")
fi
echo "$port" > "$demo/port"
# shellcheck source=scripts/standin.sh
. "$here/standin.sh"
start_standin "$port" TPVDEMO "$top/demo/catalogue.sql"

system="$root/talpiron/tpv/TLPNSYS.MDB"
if [[ ! -f "$system" ]]; then
    echo "demo.sh: creating the demo site in $root"
    mkdir -p "$root/talpiron/tpv"
    cp "$top/demo/p.inf" "$root/talpiron/tpv/p.inf"
    sqlite3 "$root/talpiron.MDB" \
        "CREATE TABLE talpiron (cod TEXT(10), unidad TEXT(10)); INSERT INTO talpiron VALUES ('4', 'C');"
    sqlite3 "$system" \
        "CREATE TABLE con (ConTipo TEXT(1), ConServer TEXT(50), catalogo TEXT(20));
         INSERT INTO con VALUES ('8', '127.0.0.1,$port', 'TPVDEMO');"
else
    sqlite3 "$system" "UPDATE con SET ConServer = '127.0.0.1,$port' WHERE ConServer LIKE '127.0.0.1,%';"
fi

program=("$build/src/tpvconfig" --root "$root" --odbc-driver "PostgreSQL Unicode" "$@")
if $serve; then
    echo "demo.sh: the catalogue of the demo site answers on 127.0.0.1,$port until Ctrl-C."
    echo "demo.sh: in another shell (access password KDWZ4):"
    printf '  ODBCSYSINI=%q %q --root %q --odbc-driver "PostgreSQL Unicode" [--check | --report | ...]\n' \
        "$ODBCSYSINI" "$build/src/tpvconfig" "$root"
    # Waited on in the background so that Ctrl-C or a TERM is heard at once.
    sleep infinity &
    sleeper=$!
    wait "$sleeper" || true
    kill "$sleeper" 2>/dev/null || true
    exit 0
elif [[ " $* " == *" --check "* ]]; then
    "${program[@]}"
elif [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    echo "demo.sh: access password KDWZ4"
    "${program[@]}"
else
    echo "demo.sh: no display here; running under Xvfb (access password KDWZ4, Ctrl-C ends)"
    echo "demo.sh: to see the window, log in with 'ssh -X' from a machine with a display"
    xvfb-run -a "${program[@]}"
fi
