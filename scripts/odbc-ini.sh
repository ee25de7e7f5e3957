#!/usr/bin/env bash
# Writes DIR/odbcinst.ini naming the PostgreSQL and FreeTDS drivers, for use
# with ODBCSYSINI=DIR. Trace files of the PostgreSQL driver are turned off.
set -euo pipefail
dir=$1
mkdir -p "$dir"
lib=$(dirname "$(dpkg -L odbc-postgresql | grep -m1 '/psqlodbcw.so$')")
tds=$(dpkg -L tdsodbc | grep -m1 '/libtdsodbc.so$')
cat > "$dir/odbcinst.ini" <<INI
[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode)
Driver=$lib/psqlodbcw.so
CommLog=0
Debug=0

[FreeTDS]
Description=FreeTDS
Driver=$tds
INI
: > "$dir/odbc.ini"
