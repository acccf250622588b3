#!/usr/bin/env bash
# run-demo.sh on a fresh demo without a display, as on a fresh machine over
# ssh: it must print a report with one row per demo table (only the table cut
# inside its header "Not Ok"), save a screenshot and leave Mendora closed.
#   check-run-headless.sh SOURCE-DIR WORK-DIR
set -euo pipefail
source_dir="$1" work="$2"
rm -rf "$work"
mkdir -p "$work"
export MENDORA_DEMO_ROOT="$work/orventa"

env -u DISPLAY bash "$source_dir/scripts/run-demo.sh" >"$work/run.out" 2>&1 || {
  cat "$work/run.out"
  echo "run-demo.sh failed" >&2
  exit 1
}
cat "$work/run.out"

fail() { echo "FAILED: $*" >&2; exit 1; }

# The rows as printed: alias, table, status.
sed -n '/^---- /,/^----$/p' "$work/run.out" | sed '1,3d;$d' | awk '{ print $1, $2, $3 $4 }' | sort >"$work/rows"
expected="$work/expected"
: >"$expected"
for pair in ORVENTA:DADOS ORVDADOS:ORVDADOS ORVINTER:INTER; do
  alias="${pair%%:*}" folder="${pair#*:}"
  for table in "$MENDORA_DEMO_ROOT/$folder"/*; do
    name="$(basename "$table")"
    case "$name" in *.DB | *.db) ;; *) continue ;; esac
    status=Ok
    [ "$name" = ORCAMENTOS.DB ] && status=NotOk
    echo "$alias $name $status" >>"$expected"
  done
done
sort -o "$expected" "$expected"
[ "$(wc -l <"$expected")" -ge 20 ] || fail "the demo has only $(wc -l <"$expected") tables"
diff "$expected" "$work/rows" || fail "the report does not list the demo's tables as expected"

shot="$(sed -n 's/^run: screenshot: //p' "$work/run.out")"
if [ -z "$shot" ] || [ "$(head -c 4 "$shot" | tail -c 3)" != PNG ]; then fail "no screenshot"; fi
grep -q 'Firebird' "$work/run.out" || fail "nothing said about the server"
# With the server up, rows with a blank key field are gone from the tables
# the server declares keys for (the rebuild alone keeps rows whose key is
# only partly blank), and kept in a table the server does not know.
if grep -q '^run: Firebird on 127.0.0.1:3050' "$work/run.out"; then
  pxutil="$source_dir/build/host/tools/pxutil/pxutil"
  blank_rows() { "$pxutil" sql "$MENDORA_DEMO_ROOT/$1" "Select * from $2 where $3" | sed -n 's/^rows //p'; }
  [ "$(blank_rows DADOS CLIENTES "((LOJA is null) or (LOJA = '')) or ((CODIGO is null) or (CODIGO = ''))")" = 0 ] ||
    fail "CLIENTES keeps rows with a blank key field"
  [ "$(blank_rows DADOS ESTOQUE "((LOJA is null) or (LOJA = '')) or ((PRODUTO is null) or (PRODUTO = ''))")" = 0 ] ||
    fail "ESTOQUE keeps rows with a blank key field"
  [ "$(blank_rows INTER IMPORTACAO "((ORIGEM is null) or (ORIGEM = '')) or (SEQUENCIA is null)")" -gt 0 ] ||
    fail "IMPORTACAO, unknown to the server, lost its rows with a blank key field"
  echo "blank-key rows purged where the server declares the key"
else
  fail "the demo ran without its Firebird server"
fi
echo "report lists all $(wc -l <"$expected") demo tables"
