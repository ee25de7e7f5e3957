#!/usr/bin/env bash
# What the history costs against the floor of the same work done by the
# sqlite3 shell (json_each reading the site file, one transaction), measured
# in the same run (processor time), at several sizes of the printer table: --import into a
# fresh site and a re-import that changes every row, the start (--check)
# after another program rewrote every row or changed one, the file's size,
# and --undo of one record against the shell's UPDATE of that row (the last
# two by the wall clock: too short for processor time's 10 ms steps). Prints
# each ratio with its goal and fails, naming it, when one is missed.
#   bench_history_floor.sh TPVCONFIG [RUNS] [PRINTERS...]
set -euo pipefail

program=$1
runs=${2:-3}
shift $(($# < 2 ? $# : 2))
sizes=("${@:-20000 100000 409000}")
read -r -a sizes <<<"${sizes[*]}"
# shellcheck source=bench/bench_common.sh
. "$(dirname "$0")/../../bench_common.sh"
scratch floor
start_bench_standin

missed=0
db() { echo "$1/talpiron/tpv/TLPNSYS.MDB"; }
# Processor time, unless a figure is too short for its 10 ms steps.
clock=cpu_us
median_of() { # command..., run $runs times after $prepare, timed by $clock
    local times=()
    for ((i = 0; i < runs; ++i)); do
        $prepare
        times+=("$($clock "$@")")
    done
    median "${times[@]}"
}
goal() { # name value limit
    if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }'; then
        printf '  %-58s %8.2f (goal <= %.2f)\n' "$1" "$2" "$3"
    else
        printf '  %-58s %8.2f (goal <= %.2f) MISSED\n' "$1" "$2" "$3"
        missed=$((missed + 1))
    fi
}

for n in "${sizes[@]}"; do
    rm -rf "$work/a" "$work/pristine" "$work/imported" "$work/target"
    # The site files: n printers, and the same printers each changed.
    site "$work/a"
    printers "$work/a" "$n"
    # The files carry the connection, so that the start reaches the stand-in.
    reach_standin "$work/a"
    "$program" --root "$work/a" --export "$work/a.json" >/dev/null
    sqlite3 "$(db "$work/a")" "UPDATE printer SET prnDes = prnDes || ' b'"
    "$program" --root "$work/a" --export "$work/b.json" >/dev/null
    site "$work/pristine"
    sqlite3 "$(db "$work/pristine")" "DELETE FROM printer;"
    reach_standin "$work/pristine"
    import_floor_sql "$work/a.json" >"$work/floor.sql"
    imported() { restore imported; }
    check=("$program" --root "$work/target" --odbc-driver "PostgreSQL Unicode" --check)

    prepare=fresh
    floor=$(median_of sqlite3 "$(db "$work/target")" ".read $work/floor.sql")
    shell_bytes=$(stat -c %s "$(db "$work/target")")
    fresh_import=$(median_of "$program" --root "$work/target" --import "$work/a.json")
    rm -rf "$work/imported"
    cp -r "$work/target" "$work/imported"
    "${check[@]}" >/dev/null 2>&1 || { echo "bench_history_floor: --check fails on the bench site" >&2; exit 1; }
    rm -rf "$work/imported"
    cp -r "$work/target" "$work/imported"
    bytes=$(stat -c %s "$(db "$work/imported")")

    prepare=imported
    start=$(median_of "${check[@]}")
    reimport=$(median_of "$program" --root "$work/target" --import "$work/b.json")
    rewrite() { imported; sqlite3 "$(db "$work/target")" "UPDATE printer SET prnDes = prnDes || ' c'"; }
    prepare=rewrite
    start_rewritten=$(median_of "${check[@]}")
    one() { imported; sqlite3 "$(db "$work/target")" "UPDATE printer SET prnDes = 'otra' WHERE rowid = $((n / 2))"; }
    # Two starts of a few hundredths of a second each: compared by the wall
    # clock, at least five times each, as the user waits for them.
    clock=elapsed_us
    saved_runs=$runs
    runs=$((runs < 5 ? 5 : runs))
    prepare=imported
    start_wall=$(median_of "${check[@]}")
    prepare=one
    start_one=$(median_of "${check[@]}")
    clock=cpu_us
    runs=$saved_runs

    # Five imports, alternating: each adds about the rows it changes.
    imported
    growth=0
    for file in b a b a b; do
        before=$(stat -c %s "$(db "$work/target")")
        "$program" --root "$work/target" --import "$work/$file.json" >/dev/null 2>&1
        after=$(stat -c %s "$(db "$work/target")")
        growth=$((after - before > growth ? after - before : growth))
    done

    echo "history at $n printers (medians of $runs runs; floor = sqlite3 json_each, $(awk -v f="$floor" 'BEGIN { printf "%.3f", f / 1e6 }') s)"
    printf '  start with nothing changed (--check)                        %8.3f s\n' "$(awk -v s="$start" 'BEGIN { print s / 1e6 }')"
    ceiling=$(awk -v s="$start" -v f="$floor" 'BEGIN { print s + 2 * f }')
    goal "--import into a fresh site / (start + 2x floor)" "$(awk -v a="$fresh_import" -v c="$ceiling" 'BEGIN { print a / c }')" 1
    goal "re-import changing every row / (start + 2x floor)" "$(awk -v a="$reimport" -v c="$ceiling" 'BEGIN { print a / c }')" 1
    goal "start after every row rewritten / (start + 2x floor)" "$(awk -v a="$start_rewritten" -v c="$ceiling" 'BEGIN { print a / c }')" 1
    goal "start after one row changed / start (wall clock)" "$(awk -v a="$start_one" -v s="$start_wall" 'BEGIN { print a / s }')" 1.5
    goal "file after the import / the shell's file" "$(awk -v a="$bytes" -v s="$shell_bytes" 'BEGIN { print a / s }')" 2
    goal "largest growth of five imports / the shell's file" "$(awk -v a="$growth" -v s="$shell_bytes" 'BEGIN { print a / s }')" 1
    printf '  (floor %.3f s, fresh import %.3f s, re-import %.3f s, start after rewrite %.3f s; by the wall clock, start %.3f s, after one row %.3f s; file %d vs %d bytes)\n' \
        "$(awk -v v="$floor" 'BEGIN { print v / 1e6 }')" "$(awk -v v="$fresh_import" 'BEGIN { print v / 1e6 }')" \
        "$(awk -v v="$reimport" 'BEGIN { print v / 1e6 }')" "$(awk -v v="$start_rewritten" 'BEGIN { print v / 1e6 }')" \
        "$(awk -v v="$start_wall" 'BEGIN { print v / 1e6 }')" "$(awk -v v="$start_one" 'BEGIN { print v / 1e6 }')" \
        "$bytes" "$shell_bytes"

    if [[ $n == "${sizes[-1]}" ]]; then
        # One record changed by another program, recorded, then undone,
        # against the shell's UPDATE of that row.
        recorded() {
            imported
            sqlite3 "$(db "$work/target")" "UPDATE printer SET prnDes = 'otra' WHERE rowid = $((n / 2))"
            "${check[@]}" >/dev/null 2>&1
        }
        prepare=recorded
        # Both take a few hundredths of a second: timed by the wall clock,
        # in microseconds, at least five times each.
        clock=elapsed_us
        runs=$((runs < 5 ? 5 : runs))
        update=$(median_of sqlite3 "$(db "$work/target")" "UPDATE printer SET prnDes = 'vuelta' WHERE prnCod = $(((n / 2) % 32768)) AND prnDes = 'otra'")
        id=$(sqlite3 "$(db "$work/imported")" "SELECT coalesce(max(id), 0) + 1 FROM tpvconfig_cambios")
        undo=$(median_of "$program" --root "$work/target" --undo "$id")
        goal "--undo of one record / the shell's UPDATE of it" "$(awk -v a="$undo" -v u="$update" 'BEGIN { print a / u }')" 2
        clock=cpu_us
        printf '  (undo %.3f s, UPDATE %.3f s, wall clock)\n' "$(awk -v v="$undo" 'BEGIN { print v / 1e6 }')" "$(awk -v v="$update" 'BEGIN { print v / 1e6 }')"
    fi
    echo
done

if ((missed > 0)); then
    echo "bench_history_floor: $missed goal(s) missed" >&2
    exit 1
fi
