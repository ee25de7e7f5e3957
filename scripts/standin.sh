# Sourced by test.sh and demo.sh: a private PostgreSQL server on loopback
# standing in for the suite's SQL Server, with its own ODBC driver list, in a
# temporary directory that goes away (server stopped) when the script ends.
#   start_standin PORT CATALOGUE SQLFILE
# sets STANDIN_DIR and exports ODBCSYSINI.

standin_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

stop_standin() {
    "$standin_here/pg-standin.sh" stop "$STANDIN_DIR/pg" >/dev/null 2>&1 || true
    rm -rf "$STANDIN_DIR"
}

start_standin() {
    local port=$1 catalogue=$2 sql=$3
    STANDIN_DIR=$(mktemp -d /tmp/tpvconfig-standin.XXXXXX)
    chmod 755 "$STANDIN_DIR"
    trap stop_standin EXIT INT TERM
    "$standin_here/pg-standin.sh" start "$STANDIN_DIR/pg" "$port"
    "$standin_here/pg-standin.sh" createdb "$STANDIN_DIR/pg" "$port" "$catalogue" "$sql"
    # The login's default database, which SQL Server uses when no catalogue is named.
    "$standin_here/pg-standin.sh" createdb "$STANDIN_DIR/pg" "$port" talpiron
    # A private driver list: nothing is registered system-wide, and the
    # PostgreSQL driver's own trace files stay off.
    "$standin_here/odbc-ini.sh" "$STANDIN_DIR/odbc"
    export ODBCSYSINI="$STANDIN_DIR/odbc"
}
