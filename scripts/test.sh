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

# shellcheck source=scripts/standin.sh
. "$here/standin.sh"
port=$("$here/free-port.sh")
start_standin "$port" TPVTEST "$top/tests/support/catalogue.sql"

export TPV_TEST_PG_PORT="$port"
export TPV_TEST_ODBC_DRIVER="PostgreSQL Unicode"
cd "$build"
ctest --output-on-failure --timeout 600 "$@"
