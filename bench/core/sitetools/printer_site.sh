# shellcheck shell=bash
# shellcheck disable=SC2154  # program and work are the sourcing script's
# Helpers the site tools' benchmarks share; sourced, with $program set to
# the tpvconfig under test and $work to a scratch folder.

# A site as a first start leaves it: the settings tables made, one con row.
site() {
    local root=$1
    mkdir -p "$root/talpiron/tpv"
    sqlite3 "$root/talpiron.MDB" \
        "CREATE TABLE talpiron (cod TEXT(10), unidad TEXT(10)); INSERT INTO talpiron VALUES ('4', 'C');"
    sqlite3 "$root/talpiron/tpv/TLPNSYS.MDB" \
        "CREATE TABLE con (ConTipo TEXT(1), ConServer TEXT(50), catalogo TEXT(20));
         INSERT INTO con VALUES ('0', '', '');"
    # Makes the settings tables as a first start would.
    "$program" --root "$root" --report >/dev/null 2>&1 || true
}

# Replaces the site's printers with count of them.
printers() {
    local root=$1 count=$2
    sqlite3 "$root/talpiron/tpv/TLPNSYS.MDB" \
        "DELETE FROM printer;
         WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $count)
         INSERT INTO printer SELECT i % 32768, 'Impresora compatible número ' || i, i % 3 FROM n;"
}

# Microseconds the command takes, its output thrown away.
elapsed_us() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

# Peak resident memory of the command, in KiB.
peak_kib() {
    /usr/bin/time -o "$work/peak" -f '%M' "$@" >/dev/null 2>&1
    cat "$work/peak"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
