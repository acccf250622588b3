#!/usr/bin/env bash
# A private Firebird 3 server on 127.0.0.1 with its own configuration, user
# store, lock folder and database, for the tests and the demo.
#   firebird-server.sh start DIR AUTH_SERVER WIRE_CRYPT PASSWORD [options]
#     --schema FILE   SQL run on the new database (default: none)
#     --port N        listen on N (default: a free port)
#     --alias NAME    the database is also reachable as NAME, e.g. the
#                     Windows path clients ask for
#   firebird-server.sh stop DIR
# DIR receives: port, pid, password, database (the database file's path).
set -euo pipefail

command="$1" dir="$2"
lib=/usr/lib/x86_64-linux-gnu/firebird/3.0

stop() {
  [ -f "$dir/pid" ] || return 0
  local pid i
  pid="$(cat "$dir/pid")"
  kill -TERM "$pid" 2>/dev/null || return 0
  for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
}

free_port() {
  local port
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 20000))
    [ -z "$(ss -ltnH "sport = :$port")" ] && { echo "$port"; return; }
  done
  echo "no free port" >&2
  return 1
}

start() {
  local auth="$3" crypt="$4" password="$5"
  shift 5
  local schema="" port="" alias=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --schema) schema="$2" ;;
      --port) port="$2" ;;
      --alias) alias="$2" ;;
      *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
  done
  [ -x /usr/sbin/firebird ] || { echo "firebird3.0-server is not installed" >&2; exit 1; }
  stop
  rm -rf "$dir"
  mkdir -p "$dir/lock" "$dir/tmp"
  # Everything but the configuration and the user store is the installed one.
  local item
  for item in firebird.msg plugins lib UDF plugins.conf fbtrace.conf; do
    ln -s "$lib/$item" "$dir/$item"
  done
  cp /var/lib/firebird/3.0/system/security3.fdb "$dir/security3.fdb"
  if [ -z "$port" ]; then
    port="$(free_port)"
  elif [ -n "$(ss -ltnH "sport = :$port")" ]; then
    echo "port $port is in use" >&2
    exit 1
  fi
  cat >"$dir/firebird.conf" <<CONF
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
AuthServer = $auth
UserManager = Srp, Legacy_UserManager
WireCrypt = $crypt
SecurityDatabase = $dir/security3.fdb
CONF
  # The server reads its aliases once, at start.
  if [ -n "$alias" ]; then echo "$alias = $dir/test.fdb" >"$dir/databases.conf"; else : >"$dir/databases.conf"; fi
  export FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp"
  # Users and the database are made through the embedded engine while no
  # server runs, so no password is needed yet.
  trap 'cat "$dir/setup.out" >&2' ERR
  isql-fb -q -b -user SYSDBA "$dir/security3.fdb" <<SQL >"$dir/setup.out" 2>&1
CREATE OR ALTER USER SYSDBA PASSWORD '$password' USING PLUGIN Srp;
CREATE OR ALTER USER SYSDBA PASSWORD '$password' USING PLUGIN Legacy_UserManager;
COMMIT;
SQL
  # The character sets of the intl module do not load with a private root
  # folder: the database keeps the built-in ones.
  isql-fb -q -b -user SYSDBA <<SQL >>"$dir/setup.out" 2>&1
CREATE DATABASE '$dir/test.fdb';
COMMIT;
SQL
  if [ -n "$schema" ]; then
    isql-fb -q -b -user SYSDBA "$dir/test.fdb" -i "$schema" >>"$dir/setup.out" 2>&1
  fi
  echo "$port" >"$dir/port"
  echo "$password" >"$dir/password"
  echo "$dir/test.fdb" >"$dir/database"
  setsid /usr/sbin/firebird </dev/null >"$dir/server.out" 2>&1 &
  echo $! >"$dir/pid"
  for _ in $(seq 100); do
    [ -n "$(ss -ltnH "sport = :$port")" ] && return 0
    sleep 0.1
  done
  echo "the server did not listen on $port" >&2
  cat "$dir/setup.out" "$dir/server.out" >&2
  stop
  exit 1
}

case "$command" in
  start) start "$@" ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop DIR ..." >&2; exit 2 ;;
esac
