#!/usr/bin/env bash
# Builds the Debian package of tpvconfig in a tree of its own that holds only
# what the package carries (no tests, fuzzers or benchmarks), checks it with
# dpkg-deb and lintian, and prints
# its path as the last line on stdout; everything else goes to stderr, so
#   deb=$(scripts/package.sh)
# works.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build="$top/build-package"

{
    "$here/install-deps.sh" --packaging
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBUILD_TESTING=OFF -DTPV_BENCH=OFF
    cmake --build "$build" --parallel 2

    # A stale package of another version must not be taken for this one.
    rm -f "$build"/packages/*.deb
    (cd "$build" && cpack -G DEB --config CPackConfig.cmake)
} >&2

debs=("$build"/packages/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f "${debs[0]}" ]]; then
    echo "package.sh: expected one package in $build/packages, found: ${debs[*]}" >&2
    exit 1
fi
deb=${debs[0]}

{
    dpkg-deb --info "$deb"
    # Warnings are shown; only errors fail the package.
    lintian --fail-on error "$deb"
} >&2

echo "$deb"
