#!/usr/bin/env bash
# Runs the built Mendora under Wine on the pharmacy's demo data (run.sh sets
# up and builds first):
#   run-demo.sh [--reset-demo] [Mendora's own arguments]
# The demo (C:\DEMO\ORVENTA in the Wine prefix: tables of the aliases
# ORVENTA, ORVDADOS and ORVINTER, some damaged, some with blank-key rows, laid
# out as the pharmacy's C:\ORVENTA) is written once; Mendora repairs it, and
# --reset-demo writes it again as it was.
# MENDORA_DEMO_ROOT puts it in another folder (seen as Z:\... by Wine).
# A private Firebird server on 127.0.0.1:3050 holds the server database whose
# catalogue the blank-key purge reads; without it the purge is skipped.
# With a display the window stays until it is closed and the report is
# printed once written; without one Mendora runs on a virtual display, a
# screenshot is saved, the report printed and the program closed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

reset_demo=0
args=()
for arg in "$@"; do
  if [ "$arg" = --reset-demo ]; then reset_demo=1; else args+=("$arg"); fi
done

# shellcheck source=env.sh
source "$root/scripts/env.sh"

exe="$root/build/win/app/Mendora.exe"
report="$(dirname "$exe")/TablesParadoxErros.txt"
# Not C:\ORVENTA itself: the program's tests lay that folder out as the
# synchroniser's, in the same prefix.
demo="${MENDORA_DEMO_ROOT:-$WINEPREFIX/drive_c/DEMO/ORVENTA}"
if [ -n "${MENDORA_DEMO_ROOT:-}" ]; then
  demo_windows="Z:${demo//\//\\}"
else
  demo_windows='C:\DEMO\ORVENTA'
fi
marker="$demo/.mendora-demo"
run_dir="$root/build/run"
firebird_dir="$run_dir/firebird"
report_timeout="${MENDORA_REPORT_TIMEOUT:-600}"
mkdir -p "$run_dir"

say() { echo "run: $*"; }

prepare_demo() {
  if [ "$reset_demo" = 1 ] && [ -d "$demo" ]; then
    if [ ! -f "$marker" ]; then
      say "$demo holds data the demo did not write; it is left as it is" >&2
      exit 1
    fi
    rm -rf "$demo"
  fi
  [ -f "$marker" ] && return
  say "writing the demo tables into $demo ($demo_windows)"
  local fresh=0
  [ -e "$demo" ] || fresh=1
  if ! "$root/build/host/tools/demo/mendora-demo" "$demo" "$demo_windows" | sed 's/^/  /'; then
    [ "$fresh" = 1 ] && rm -rf "$demo"
    exit 1
  fi
  touch "$marker"
}

firebird_pid=""
start_firebird() {
  if [ ! -x /usr/sbin/firebird ]; then
    say "Firebird is not installed: Mendora runs without the blank-key purge"
    return
  fi
  if [ -n "$(ss -ltnH 'sport = :3050')" ]; then
    say "port 3050 is taken: Mendora asks whatever server listens there for the keys, if any"
    return
  fi
  if bash "$root/scripts/firebird-server.sh" start "$firebird_dir" Srp Required quillbark \
    --schema "$demo/esquema-servidor.sql" --port 3050 --alias 'C:\ORVENTA\DADOS\ORVENTA.BD' \
    >"$run_dir/firebird.out" 2>&1; then
    firebird_pid="$(cat "$firebird_dir/pid")"
    say "Firebird on 127.0.0.1:3050 (pid $firebird_pid), database C:\\ORVENTA\\DADOS\\ORVENTA.BD"
  else
    say "Firebird did not start (see $run_dir/firebird.out): Mendora runs without the blank-key purge"
  fi
}

xvfb_pid="" mendora_pid=""
# Also when the script is interrupted: Mendora does not outlive it.
stop_all() {
  if [ -n "$mendora_pid" ] && kill -0 "$mendora_pid" 2>/dev/null; then close_mendora; fi
  if [ -n "$firebird_pid" ]; then bash "$root/scripts/firebird-server.sh" stop "$firebird_dir"; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap stop_all EXIT

# The report, once Mendora has written all of it; false when the program
# ended, or the time ran out, first.
wait_for_report() {
  local pid="$1" size=-1 now
  for _ in $(seq $((report_timeout * 2))); do
    if [ -f "$report" ]; then
      now="$(stat -c %s "$report")"
      [ "$now" = "$size" ] && return 0
      size="$now"
    elif ! kill -0 "$pid" 2>/dev/null; then
      return 1
    fi
    sleep 0.5
  done
  return 1
}

print_report() {
  echo "---- $report"
  iconv -f CP1252 -t UTF-8 "$report" | tr -d '\r'
  echo "----"
}

start_mendora() {
  rm -f "$report"
  MENDORA_ALIASES="$demo_windows\\aliases.ini" wine "$exe" "${args[@]}" </dev/null &
  mendora_pid=$!
}

# Ends the Mendora this script started, by its process id; the run is over
# and its report written by then.
close_mendora() {
  kill -TERM "$mendora_pid" 2>/dev/null || true
  for _ in $(seq 40); do kill -0 "$mendora_pid" 2>/dev/null || break; sleep 0.25; done
  kill -KILL "$mendora_pid" 2>/dev/null || true
  wait "$mendora_pid" 2>/dev/null || true
}

run_on_display() {
  start_mendora
  say "Mendora is running; close its window to end"
  (wait_for_report "$mendora_pid" && print_report) &
  local watcher=$!
  local status=0
  wait "$mendora_pid" || status=$?
  kill "$watcher" 2>/dev/null || true
  return $status
}

run_headless() {
  local display_file="$run_dir/display"
  : >"$display_file"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  DISPLAY=":$(cat "$display_file")"
  export DISPLAY
  say "no display: Mendora runs on the virtual display $DISPLAY"
  start_mendora
  local status=0
  if wait_for_report "$mendora_pid"; then
    sleep 1  # the last repaint after the report
  else
    say "Mendora wrote no report" >&2
    status=1
  fi
  local shot="$run_dir/mendora.png"
  if import -display "$DISPLAY" -window root "$shot" 2>/dev/null; then say "screenshot: $shot"; fi
  [ "$status" = 0 ] && print_report
  close_mendora
  return $status
}

prepare_demo
start_firebird
if [ -n "${DISPLAY:-}" ]; then run_on_display; else run_headless; fi
