#!/usr/bin/env bash
# Builds the fuzz targets under fuzz/ with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for SECONDS
# (default 60), starting from its committed seeds in fuzz/corpus/<target>/.
# New inputs go to a scratch directory, so the committed corpus only changes
# by hand. A crash fails the script and leaves its input in
# build-fuzz/findings/<target>/: once mended, commit that input to
# fuzz/corpus/<target>/ so every later run replays it.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build="$top/build-fuzz"
seconds=${1:-60}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "fuzz.sh: SECONDS must be a whole number" >&2; exit 2; }

targets=(printer_list sqlserver_response connection_string site_file)

"$here/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DTPV_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --parallel 2 --target "${targets[@]/#/fuzz_}"

scratch=$(mktemp -d /tmp/tpvconfig-fuzz.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

failed=0
for target in "${targets[@]}"; do
    findings="$build/findings/$target"
    mkdir -p "$findings" "$scratch/$target"
    log="$scratch/$target.log"
    # The scratch directory comes first: libFuzzer writes what it finds there.
    if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$findings/" \
        "$scratch/$target" "$top/fuzz/corpus/$target" >"$log" 2>&1; then
        result=ok
    else
        result=FAILED
        failed=1
        tail -n 40 "$log" >&2
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "fuzz_$target: ${runs:-?} executions in ${seconds} s, $(ls "$scratch/$target" | wc -l) new inputs, $result"
done
exit "$failed"
