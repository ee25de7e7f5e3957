#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the program's sources,
# or over the files given, on the compile commands of build/ (configure and
# build it first: the Qt meta-object code must be there). Any finding fails.
#   scripts/tidy.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."

tidy=${CLANG_TIDY:-clang-tidy}
command -v "$tidy" >/dev/null || { echo "tidy.sh: $tidy is not installed" >&2; exit 2; }
build=${TPV_TIDY_BUILD:-build}
[[ -f "$build/compile_commands.json" ]] ||
    { echo "tidy.sh: no $build/compile_commands.json; build first (README, Set up)" >&2; exit 2; }

if (($#)); then
    files=("$@")
else
    mapfile -t files < <(git ls-files -- 'src/*.cpp')
fi

# Two at a time, as every build here runs.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\0' "${files[@]}" | xargs -0 -n 4 -P 2 "$tidy" -p "$build" --quiet >"$log" 2>&1 || true
# clang-tidy's own counts of what it left out are noise here.
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' "$log" >&2 || true
if grep -q -E ': (warning|error):' "$log"; then
    echo "tidy.sh: $(grep -c -E ': (warning|error):' "$log") findings in ${#files[@]} files" >&2
    exit 1
fi
echo "tidy.sh: ${#files[@]} files clean"
