#!/usr/bin/env bash
# A private PostgreSQL server on loopback, used by the tests and the demo as a
# stand-in for the shop's SQL Server. Nothing is registered system-wide: the
# cluster, its log, its unix socket and its pid file all live inside DIR.
#
# Usage:
#   scripts/pg-standin.sh start    DIR PORT
#   scripts/pg-standin.sh stop     DIR
#   scripts/pg-standin.sh status   DIR
#   scripts/pg-standin.sh createdb DIR PORT NAME [SQLFILE]
#   scripts/pg-standin.sh dropdb   DIR PORT NAME
#
# start     initdb DIR/data (first time), listen on 127.0.0.1:PORT only, unix
#           socket in DIR, log in DIR/log, postmaster pid in DIR/pid. Creates
#           the login role talpiron (password QORV7). Connections to the
#           database RECHAZO over TCP are rejected by pg_hba.conf.
#           If the server is already running in DIR, says so and exits 0.
# stop      stops the server of DIR/data (pg_ctl stop -m fast), removes DIR.
# createdb  creates database NAME (exact case) owned by talpiron; runs
#           SQLFILE in it as talpiron if given (stops on the first error).
# dropdb    drops database NAME if it exists.
#
# When run as root the server runs as the user "postgres" (or "nobody" if
# that user does not exist), since PostgreSQL refuses to run as root.
set -euo pipefail

readonly ROLE=talpiron
readonly ROLE_PASSWORD=QORV7
readonly REJECTED_DB=RECHAZO
readonly MARKER=.pg-standin

prog=${0##*/}
die() { echo "$prog: $*" >&2; exit 1; }
usage() { sed -n '6,12p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

# Connection settings of the caller must not leak into our own commands.
unset PGHOST PGHOSTADDR PGPORT PGUSER PGDATABASE PGPASSWORD PGPASSFILE \
      PGSERVICE PGSERVICEFILE PGOPTIONS PGSSLMODE PGDATA 2>/dev/null || true

find_pgbin() {
    local d
    d=$(printf '%s\n' /usr/lib/postgresql/*/bin | grep -v '[*]' | sort -V | tail -n 1 || true)
    [[ -n "$d" && -x "$d/initdb" && -x "$d/pg_ctl" ]] ||
        die "no PostgreSQL server binaries under /usr/lib/postgresql/*/bin (run scripts/install-deps.sh)"
    PGBIN=$d
}

abs_dir() {  # absolute, normalised path of $1 (which need not exist yet)
    realpath -m -- "$1"
}

check_port() {
    if ! [[ "$1" =~ ^[0-9]+$ ]] || (("$1" < 1 || "$1" > 65535)); then
        die "bad port: $1"
    fi
}

# RUNAS: command prefix that runs a program as the server's owner.
# With an existing data dir that is its owner; otherwise a fresh choice.
RUNAS=()
RUNUSER=$(id -un)
choose_runas() {
    local data=$1/data
    if [[ "$(id -u)" -ne 0 ]]; then
        RUNAS=()
        RUNUSER=$(id -un)
        return
    fi
    local user
    if [[ -d "$data" ]]; then
        user=$(stat -c %U -- "$data")
        [[ "$user" != root ]] || die "$data is owned by root; PostgreSQL cannot run as root"
    elif getent passwd postgres >/dev/null; then
        user=postgres
    else
        user=nobody
    fi
    RUNUSER=$user
    if command -v runuser >/dev/null 2>&1; then
        RUNAS=(runuser -u "$user" --)
    else
        local group
        group=$(id -gn "$user")
        RUNAS=(setpriv --reuid="$user" --regid="$group" --clear-groups --)
    fi
}

# Runs a program as the server's owner, from inside DIR (so that a working
# directory the owner cannot enter causes no warnings).
as_owner() {
    (cd "$DIR" && "${RUNAS[@]}" env HOME="$DIR" "$@")
}

# Every ancestor of DIR must be searchable by the server's owner.
make_reachable() {
    [[ "$(id -u)" -eq 0 ]] || return 0
    local p=$DIR
    while [[ "$p" != / ]]; do
        p=$(dirname -- "$p")
        if ! "${RUNAS[@]}" test -x "$p"; then
            chmod o+x -- "$p"
            echo "$prog: note: added o+x to $p so that user $RUNUSER can reach $DIR" >&2
        fi
    done
}

pg_running() {  # 0 when the server of DIR/data is up
    [[ -f "$DIR/data/PG_VERSION" ]] || return 1
    as_owner "$PGBIN/pg_ctl" -D "$DIR/data" status >/dev/null 2>&1
}

running_port() {
    # Line 4 of postmaster.pid is the port.
    sed -n 4p "$DIR/data/postmaster.pid" 2>/dev/null
}

write_settings() {
    local port=$1
    # Regenerated on every start; included from postgresql.conf.
    cat > "$DIR/data/standin.conf" <<EOF
# Written by $prog: do not edit, it is rewritten on each start.
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$DIR'
unix_socket_permissions = 0777
max_connections = 50
shared_buffers = 32MB
fsync = off
synchronous_commit = off
full_page_writes = off
log_connections = on
log_line_prefix = '%m [%p] %q%u@%d '
EOF
    chown --reference="$DIR/data" "$DIR/data/standin.conf"
    chmod 600 "$DIR/data/standin.conf"
}

psql_super() {  # psql as the cluster superuser over the unix socket
    local port=$1; shift
    as_owner "$PGBIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$DIR" -p "$port" \
        -U postgres "$@"
}

cmd_start() {
    (($# == 2)) || usage
    DIR=$(abs_dir "$1")
    local port=$2
    check_port "$port"
    find_pgbin

    # unix socket path: DIR/.s.PGSQL.PORT(.lock) must fit in sun_path (108).
    local sock="$DIR/.s.PGSQL.$port.lock"
    ((${#sock} < 108)) || die "DIR path too long for a unix socket: $DIR"

    choose_runas "$DIR"
    if pg_running; then
        local p
        p=$(running_port)
        if [[ "$p" == "$port" ]]; then
            echo "$prog: already running in $DIR on 127.0.0.1:$port (pid $(cat "$DIR/pid" 2>/dev/null || head -n 1 "$DIR/data/postmaster.pid"))"
            exit 0
        fi
        die "already running in $DIR, but on port $p, not $port"
    fi

    mkdir -p -- "$DIR"
    : > "$DIR/$MARKER"
    if [[ "$(id -u)" -eq 0 ]]; then
        chown "$RUNUSER:" -- "$DIR" "$DIR/$MARKER"
    fi
    chmod 755 -- "$DIR"
    make_reachable

    if [[ ! -f "$DIR/data/PG_VERSION" ]]; then
        [[ ! -e "$DIR/data" ]] || die "$DIR/data exists but is not a PostgreSQL data dir"
        as_owner "$PGBIN/initdb" -D "$DIR/data" -U postgres -E UTF8 --no-locale \
            --auth-host=scram-sha-256 --auth-local=trust \
            --no-instructions -N >"$DIR/initdb.log" 2>&1 ||
            { cat "$DIR/initdb.log" >&2; die "initdb failed"; }

        echo "include_if_exists = 'standin.conf'" >> "$DIR/data/postgresql.conf"

        # Reject the database RECHAZO before the general host rules, so that
        # tests can provoke a refused login.
        local hba=$DIR/data/pg_hba.conf
        awk -v db="$REJECTED_DB" '
            !done && /^[[:space:]]*host/ {
                print "# Written by pg-standin.sh: refused logins for tests."
                print "host    " db "    all    127.0.0.1/32    reject"
                print "host    " db "    all    ::1/128         reject"
                done = 1
            }
            { print }
            END { if (!done) {
                print "host    " db "    all    127.0.0.1/32    reject"
                print "host    " db "    all    ::1/128         reject" } }
        ' "$hba" > "$hba.new"
        cat "$hba.new" > "$hba"
        rm -f -- "$hba.new"
        rm -f -- "$DIR/initdb.log"
    fi
    write_settings "$port"

    : > "$DIR/log"
    [[ "$(id -u)" -ne 0 ]] || chown "$RUNUSER:" -- "$DIR/log"
    if ! as_owner "$PGBIN/pg_ctl" -D "$DIR/data" -l "$DIR/log" -w -t 60 start >/dev/null; then
        tail -n 20 "$DIR/log" >&2 || true
        die "server did not start (see $DIR/log)"
    fi
    head -n 1 "$DIR/data/postmaster.pid" > "$DIR/pid"

    # The login role used by tpvconfig (idempotent; password always reset).
    psql_super "$port" -d postgres <<EOF
SET client_min_messages = warning;
DO \$\$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '$ROLE') THEN
        CREATE ROLE $ROLE LOGIN CREATEDB;
    END IF;
END
\$\$;
ALTER ROLE $ROLE LOGIN PASSWORD '$ROLE_PASSWORD';
EOF
    echo "$prog: running in $DIR on 127.0.0.1:$port (pid $(cat "$DIR/pid"), user $RUNUSER)"
}

cmd_stop() {
    (($# == 1)) || usage
    DIR=$(abs_dir "$1")
    if [[ ! -e "$DIR" ]]; then
        echo "$prog: $DIR does not exist; nothing to stop"
        exit 0
    fi
    [[ -f "$DIR/$MARKER" || -f "$DIR/data/PG_VERSION" ]] ||
        die "$DIR was not made by $prog; not touching it"
    find_pgbin
    if [[ -f "$DIR/data/PG_VERSION" ]]; then
        choose_runas "$DIR"
        if pg_running; then
            as_owner "$PGBIN/pg_ctl" -D "$DIR/data" -w -t 60 stop -m fast >/dev/null ||
                die "pg_ctl stop failed for $DIR/data"
            echo "$prog: stopped server in $DIR"
        fi
    fi
    rm -rf -- "$DIR"
}

cmd_status() {
    (($# == 1)) || usage
    DIR=$(abs_dir "$1")
    find_pgbin
    [[ -f "$DIR/data/PG_VERSION" ]] || { echo "$prog: no server in $DIR"; exit 3; }
    choose_runas "$DIR"
    if pg_running; then
        echo "$prog: running in $DIR on 127.0.0.1:$(running_port) (pid $(head -n 1 "$DIR/data/postmaster.pid"))"
    else
        echo "$prog: not running in $DIR"
        exit 3
    fi
}

sql_ident() {  # quoted SQL identifier, exact case
    printf '"%s"' "${1//\"/\"\"}"
}
sql_literal() {
    printf "'%s'" "${1//\'/\'\'}"
}

cmd_createdb() {
    (($# == 3 || $# == 4)) || usage
    DIR=$(abs_dir "$1")
    local port=$2 name=$3 sqlfile=${4:-}
    check_port "$port"
    [[ -n "$name" ]] || die "empty database name"
    if [[ -n "$sqlfile" ]]; then
        [[ -r "$sqlfile" ]] || die "cannot read $sqlfile"
    fi
    find_pgbin
    choose_runas "$DIR"
    pg_running || die "no server running in $DIR"

    local exists
    exists=$(psql_super "$port" -d postgres -At \
        -c "SELECT 1 FROM pg_database WHERE datname = $(sql_literal "$name")")
    [[ -z "$exists" ]] || die "database $(sql_ident "$name") already exists"
    psql_super "$port" -d postgres \
        -c "CREATE DATABASE $(sql_ident "$name") OWNER $ROLE TEMPLATE template0 ENCODING 'UTF8'"
    if [[ -n "$sqlfile" ]]; then
        # The file is read by this shell, so the server's owner need not be
        # able to read it.
        as_owner "$PGBIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$DIR" -p "$port" \
            -U "$ROLE" -d "$name" -f - < "$sqlfile" || {
            psql_super "$port" -d postgres \
                -c "DROP DATABASE IF EXISTS $(sql_ident "$name") WITH (FORCE)" || true
            die "running $sqlfile in $(sql_ident "$name") failed; database dropped"
        }
    fi
    echo "$prog: created database $(sql_ident "$name")${sqlfile:+ from $sqlfile}"
}

cmd_dropdb() {
    (($# == 3)) || usage
    DIR=$(abs_dir "$1")
    local port=$2 name=$3
    check_port "$port"
    find_pgbin
    choose_runas "$DIR"
    pg_running || die "no server running in $DIR"
    psql_super "$port" -d postgres -c "SET client_min_messages = warning" \
        -c "DROP DATABASE IF EXISTS $(sql_ident "$name") WITH (FORCE)"
}

(($# >= 1)) || usage
sub=$1; shift
case "$sub" in
    start)    cmd_start "$@" ;;
    stop)     cmd_stop "$@" ;;
    status)   cmd_status "$@" ;;
    createdb) cmd_createdb "$@" ;;
    dropdb)   cmd_dropdb "$@" ;;
    -h|--help|help) usage ;;
    *) usage ;;
esac
