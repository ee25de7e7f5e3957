#!/usr/bin/env bash
# Installs what is missing, builds, starts the SQL stand-in on loopback and
# runs every test. The stand-in is stopped again however the run ends.
# Compiler warnings are errors in this build.
#   scripts/test.sh [--sanitize] [CTEST ARGS...]
#   --sanitize   build in build-asan/ with AddressSanitizer and
#                UndefinedBehaviorSanitizer and run the tests there; a finding
#                fails its test.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build="$top/build"
config=(-DTPV_WERROR=ON)
if [[ "${1:-}" == --sanitize ]]; then
    shift
    build="$top/build-asan"
    # The benchmarks measure nothing useful under the sanitizers.
    config+=(-DTPV_SANITIZE=ON -DTPV_BENCH=OFF)
    # Findings inside Qt's, the drivers' and the system's libraries are
    # theirs: see the files.
    export LSAN_OPTIONS="suppressions=$here/sanitizers.supp:print_suppressions=0"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:suppressions=$here/asan.supp"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi

"$here/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${config[@]}"
cmake --build "$build" --parallel 2

# shellcheck source=scripts/standin.sh
. "$here/standin.sh"
port=$("$here/free-port.sh")
start_standin "$port" TPVTEST "$top/tests/support/catalogue.sql"

export TPV_TEST_PG_PORT="$port"
export TPV_TEST_ODBC_DRIVER="PostgreSQL Unicode"
cd "$build"
ctest --output-on-failure --timeout 600 "$@"
