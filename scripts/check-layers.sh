#!/usr/bin/env bash
# Fails when a file of src/core includes a header of a folder on a higher
# floor than its own, or anything of the GUI. The floors are the order of the
# add_subdirectory() lines in src/core/CMakeLists.txt, ground floor first, so
# the build and this check read the same list. A folder may include itself
# and the floors below it.
#
# Usage: scripts/check-layers.sh [SOURCE_ROOT]
set -euo pipefail

top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
core="$top/src/core"

mapfile -t floors < <(sed -nE 's/^add_subdirectory\(([a-z]+)\)[[:space:]]*(#.*)?$/\1/p' "$core/CMakeLists.txt")
if [ "${#floors[@]}" -eq 0 ]; then
    echo "check-layers: no add_subdirectory() lines in $core/CMakeLists.txt" >&2
    exit 2
fi

declare -A floor_of
for i in "${!floors[@]}"; do
    floor_of[${floors[$i]}]=$i
done

status=0
for dir in "$core"/*/; do
    folder=$(basename "$dir")
    if [ -z "${floor_of[$folder]+set}" ]; then
        echo "src/core/$folder: folder not listed in src/core/CMakeLists.txt" >&2
        status=1
        continue
    fi
    own=${floor_of[$folder]}
    while IFS=: read -r file line include; do
        target=${include%%/*}
        if [ "$target" = "$include" ]; then
            echo "${file#"$top"/}:$line: includes \"$include\" without its folder" >&2
            status=1
        elif [ -z "${floor_of[$target]+set}" ]; then
            echo "${file#"$top"/}:$line: includes \"$include\", which is not in src/core" >&2
            status=1
        elif [ "${floor_of[$target]}" -gt "$own" ]; then
            echo "${file#"$top"/}:$line: includes \"$include\" from '$target', a floor above '$folder'" >&2
            status=1
        fi
    done < <(find "$dir" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
        xargs -0r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
        sed -E 's/^([^:]+):([0-9]+):[^"]*"([^"]+)".*$/\1:\2:\3/')
done

if [ "$status" -eq 0 ]; then
    echo "check-layers: src/core keeps to its floors: ${floors[*]}"
fi
exit "$status"
