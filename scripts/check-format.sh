#!/usr/bin/env bash
# Checks the C++ files a change touches against .clang-format and fails,
# naming each file and showing how it should read, when one does not match.
# Whole files are checked, not only the lines changed.
#   scripts/check-format.sh [BASE]
# The change is what differs from BASE, committed or not. Without BASE: from
# where the branch left origin/main (or main); on main itself, the last
# commit; in a clone holding one commit only, every file of that commit.
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-clang-format}
command -v "$format" >/dev/null || { echo "check-format.sh: $format is not installed" >&2; exit 2; }

base=${1:-}
if [[ -z "$base" ]]; then
    for trunk in origin/main main; do
        if git rev-parse -q --verify "$trunk^{commit}" >/dev/null; then
            base=$(git merge-base HEAD "$trunk" || true)
            break
        fi
    done
    if [[ -z "$base" || "$base" == "$(git rev-parse HEAD)" ]]; then
        base=$(git rev-parse -q --verify 'HEAD~1^{commit}' || true)
    fi
fi

if [[ -n "$base" ]]; then
    mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h')
    what="changed since $(git rev-parse --short "$base")"
else
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
    what="in the only commit"
fi

failed=()
for file in "${files[@]}"; do
    if ! "$format" --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then
        failed+=("$file")
        "$format" --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - | head -n 40 >&2 || true
    fi
done

echo "check-format.sh: ${#files[@]} C++ files $what, ${#failed[@]} not formatted"
if ((${#failed[@]})); then
    printf '  %s\n' "${failed[@]}" >&2
    echo "Run: $format -i FILE..." >&2
    exit 1
fi
