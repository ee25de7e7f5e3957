#!/usr/bin/env bash
# Installs what is missing, builds, starts the SQL stand-in on loopback and
# runs every test. The stand-in is stopped again however the run ends.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build="$top/build"

"$here/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel 2

work=$(mktemp -d /tmp/tpvconfig-test.XXXXXX)
chmod 755 "$work"
cleanup() {
    "$here/pg-standin.sh" stop "$work/pg" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

port=$("$here/free-port.sh")
"$here/pg-standin.sh" start "$work/pg" "$port"
"$here/pg-standin.sh" createdb "$work/pg" "$port" TPVTEST "$top/tests/support/catalogue.sql"
# The login's default database, which SQL Server uses when no catalogue is named.
"$here/pg-standin.sh" createdb "$work/pg" "$port" talpiron

# A private driver list: nothing is registered system-wide, and the
# PostgreSQL driver's own trace files stay off.
"$here/odbc-ini.sh" "$work/odbc"

export ODBCSYSINI="$work/odbc"
export TPV_TEST_PG_PORT="$port"
export TPV_TEST_ODBC_DRIVER="PostgreSQL Unicode"
cd "$build"
ctest --output-on-failure --timeout 600 "$@"
