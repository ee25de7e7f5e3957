# shellcheck shell=bash
# shellcheck disable=SC2154  # program and work are the sourcing script's
# Helpers the benchmarks share; sourced, with $program set to the tpvconfig
# under test. The helpers that keep a file want $work, the scratch folder
# scratch() makes.

bench_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/standin.sh
. "$bench_top/scripts/standin.sh"

# What this script made and bench_cleanup ends, whatever the environment holds.
bench_scratch=""
bench_standin=""

# A scratch folder in $work, gone (with the stand-in, when one runs) at exit.
scratch() {
    work=$(mktemp -d "/tmp/tpvconfig-bench-$1.XXXXXX")
    bench_scratch=$work
    trap bench_cleanup EXIT
}

bench_cleanup() {
    if [[ -n $bench_scratch ]]; then rm -rf "$bench_scratch"; fi
    if [[ -n $bench_standin ]]; then stop_standin; fi
}

# The SQL stand-in on a free loopback port ($port), holding the catalogue
# the tests use as TPVBENCH.
start_bench_standin() {
    port=$("$bench_top/scripts/free-port.sh")
    start_standin "$port" TPVBENCH "$bench_top/tests/support/catalogue.sql" >/dev/null
    bench_standin=1
    trap bench_cleanup EXIT
}

# The two files the suite leaves on a till before tpvconfig ever ran: the
# lookup database and a system database holding only con, whose one row is
# CONTIPO SERVER CATALOGO.
new_site() {
    local root=$1
    mkdir -p "$root/talpiron/tpv"
    sqlite3 "$root/talpiron.MDB" \
        "CREATE TABLE talpiron (cod TEXT(10), unidad TEXT(10)); INSERT INTO talpiron VALUES ('4', 'C');"
    sqlite3 "$root/talpiron/tpv/TLPNSYS.MDB" \
        "CREATE TABLE con (ConTipo TEXT(1), ConServer TEXT(50), catalogo TEXT(20));
         INSERT INTO con VALUES ('$2', '$3', '$4');"
}

# A site whose catalogue is the stand-in's.
standin_site() {
    new_site "$1" 8 "127.0.0.1,$port" TPVBENCH
}

# A site as a first start leaves it: the settings tables made, one con row.
site() {
    local root=$1
    new_site "$root" 0 '' ''
    # Makes the settings tables as a first start would.
    "$program" --root "$root" --report >/dev/null 2>&1 || true
}

# Points the site's con row at the stand-in's catalogue.
reach_standin() {
    sqlite3 "$1/talpiron/tpv/TLPNSYS.MDB" \
        "UPDATE con SET ConTipo = '8', ConServer = '127.0.0.1,$port', catalogo = 'TPVBENCH';"
}

# Replaces the site's printers with count of them.
printers() {
    local root=$1 count=$2
    sqlite3 "$root/talpiron/tpv/TLPNSYS.MDB" \
        "DELETE FROM printer;
         WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $count)
         INSERT INTO printer SELECT i % 32768, 'Impresora compatible número ' || i, i % 3 FROM n;"
}

# The floor of an import: the sqlite3 shell's script that reads the site file
# JSON with SQLite's own JSON reader and puts its printer rows in one
# transaction, as they come.
import_floor_sql() {
    cat <<SQL
BEGIN;
DELETE FROM printer;
INSERT INTO printer SELECT value ->> 0, value ->> 1, value ->> 2
    FROM json_each(readfile('$1'), '\$.tablas[1].filas');
COMMIT;
SQL
}

# What an import is measured on: $work/source with count printers, its
# export $work/site.json of $bytes bytes, and $work/pristine, a site with
# no printers for fresh() to copy.
import_sites() {
    site "$work/source"
    printers "$work/source" "$1"
    "$program" --root "$work/source" --export "$work/site.json" >/dev/null
    # shellcheck disable=SC2034  # the caller's figure
    bytes=$(stat -c %s "$work/site.json")
    site "$work/pristine"
    sqlite3 "$work/pristine/talpiron/tpv/TLPNSYS.MDB" "DELETE FROM printer;"
}

# $work/target made anew as a copy of $work/FROM, so that every run starts
# from the same files.
restore() {
    rm -rf "$work/target"
    cp -r "$work/$1" "$work/target"
}

fresh() { restore pristine; }

# Microseconds the command takes, its output thrown away.
elapsed_us() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

# Processor microseconds (user and system) the command takes: on a machine
# shared with other work the wall clock measures the others too.
cpu_us() {
    /usr/bin/time -o "$work/cpu" -f '%U %S' "$@" >/dev/null 2>&1 || true
    awk '{ printf "%d\n", ($1 + $2) * 1e6 }' "$work/cpu"
}

# Peak resident memory of the command, in KiB.
peak_kib() {
    /usr/bin/time -o "$work/peak" -f '%M' "$@" >/dev/null 2>&1 || true
    cat "$work/peak"
}

# The middle one of the values given.
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
