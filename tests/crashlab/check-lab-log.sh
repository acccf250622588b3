#!/usr/bin/env bash
# The crash lab's log from outside: the lab raises an error twice and
# another once, then writes the XML copy of its log. xmllint must accept the
# copy, which carries the values of the text reports; the repeated error is
# one report counted twice; and every call-stack row of the lab's own code
# must name the file, routine and line that the image's DWARF gives there.
# Usage: check-lab-log.sh FAULTRA_LAB WINE_RUN STACK_ENTRIES_ORACLE
set -uo pipefail
lab="$1"
wine_run="$2"
oracle="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
xml="$folder/lab.xml"
# shellcheck source=../support/xpath-checks.sh
source "$here/../support/xpath-checks.sh"

windows() { echo "Z:${1//\//\\}"; }
location="$(windows "$folder/lab.qxf")"
printf 'LogLocation = %s\r\n' "${location//\\/\\\\}" > "$folder/log.options"
run_lab() {
  "$wine_run" "$lab" "$@" --options "$(windows "$folder/log.options")" > /dev/null 2>&1 < /dev/null
}
run_lab read-av
run_lab read-av
run_lab stack-overflow --thread rtl
run_lab --xml-copy "$(windows "$xml")" || fail "--xml-copy ended with status $?"
log="$(tr -d '\r' < "$folder/lab.qxf")"

xmllint --noout "$xml" || { echo "FAIL: xmllint refuses the XML copy"; exit 1; }
expect 'count(/Doc/Log)' 2
for report in 1 2; do
  expect_sections "$report"
  expect "string(/Doc/Log[$report]/@Version)" 6.0.20
  expect "count(/Doc/Log[$report]/General/Group)" 8
  expect "count(/Doc/Log[$report]/CallStack/ExceptionThread)" 1
  expect "count(/Doc/Log[$report]/Assembler/Line[contains(@Comment, '<-- EXCEPTION')])" 1
done
ids=($(grep '^  2\.7 ' <<< "$log" | sed 's/.*: //'))
counts=($(grep '^  2\.8 ' <<< "$log" | sed 's/.*: //'))
[ "${#ids[@]}" = 2 ] || fail "the log holds ${#ids[@]} reports, not 2"
[ "${ids[0]:-}" != "${ids[1]:-}" ] || fail "two different errors share the identifier ${ids[0]:-}"
[ "${counts[*]}" = "2 1" ] || fail "counts '${counts[*]}', expected '2 1'"
expect 'string(/Doc/Log[1]/General/Group[2]/Line[@ID="2.7"]/@Value)' "${ids[0]:-}"
expect 'string(/Doc/Log[1]/General/Group[2]/Line[@ID="2.8"]/@Value)' 2
expect 'string(/Doc/Log[1]/General/Group[2]/Line[@ID="2.5"]/@Value)' EAccessViolation
expect 'string(/Doc/Log[2]/General/Group[2]/Line[@ID="2.5"]/@Value)' EStackOverflow
expect 'string(/Doc/Log[1]/CallStack/ExceptionThread/@MainThread)' True
expect 'string(/Doc/Log[2]/CallStack/ExceptionThread/@MainThread)' False
first_rows="$(sed -n '/^Call Stack Information:/,/^$/p' <<< "$log" | awk '/^Call Stack/ {n++} n == 1' | grep -c '^|[0-9A-F]\{8\}|')"
expect 'count(/Doc/Log[1]/CallStack/*/Line)' "$first_rows"
expect 'string(/Doc/Log[1]/CallStack/ExceptionThread/Line[1]/@Procedure)' ReadAccessViolation

# Rows of the lab's own code with a line, as the oracle reads them: image,
# offset from its base, unit, class, routine, line.
base="$(sed -n '/^Modules Information:/,/^$/s/^|\([0-9A-F]\{8\}\)|FaultraLab\.exe *|.*/\1/p' <<< "$log" | head -1)"
[ -n "$base" ] || fail "the modules table has no row of FaultraLab.exe"
image="$(windows "$lab")"
awk -F'|' '
  function trim(s) { sub(/ +$/, "", s); return s }
  /^Call Stack Information:/ { inside = 1; next }
  /^$/ { inside = 0 }
  inside && NF == 8 && trim($3) == "FaultraLab.exe" && $7 ~ /^[0-9]+\[/ {
    line = $7; sub(/\[.*/, "", line)
    printf "%s|%s|%s|%s|%s\n", $2, trim($4), trim($5), trim($6), line
  }' <<< "$log" |
  while IFS='|' read -r address unit class routine line; do
    printf '%s\t%X\t%s\t%s\t%s\t%s\n' "$image" $((16#$address - 16#${base:-0})) "$unit" "$class" "$routine" "$line"
  done > "$folder/rows.tsv"
[ -s "$folder/rows.tsv" ] || fail "no call-stack row of the lab's own code has a line"
"$oracle" "$folder/rows.tsv" || fail "call-stack rows differ from the image's DWARF"

# The same rows against binutils' reading of the inline chain: a row is its
# last level, the routine that holds the code and the line of the call in
# it, so the unit is the routine's own file even where code was inlined.
image_base="$(i686-w64-mingw32-objdump -p "$lab" | awk '$1 == "ImageBase" { print $2 }')"
cut -f2 "$folder/rows.tsv" | while read -r offset; do printf '0x%X\n' $((16#$image_base + 16#$offset)); done |
  i686-w64-mingw32-addr2line -a -f -i -e "$lab" |
  awk '/^0x[0-9a-f]+$/ { if (n) print routine "\t" where; n = 0; next }
       { if (n % 2 == 0) routine = $0; else where = $0; n++ }
       END { if (n) print routine "\t" where }' |
  c++filt > "$folder/addr2line.tsv" || fail "addr2line's inline chains could not be read"
paste "$folder/rows.tsv" "$folder/addr2line.tsv" | awk -F'\t' '
  {
    unit = $3; class = $4; routine = $5; line = $6; level = $7; where = $8
    sub(/ \(discriminator.*/, "", where)
    file = where; sub(/:[0-9?]+$/, "", file); sub(/.*\//, "", file)
    number = where; sub(/.*:/, "", number)
    # Its name as the routine level gives it (the class the LLVM check
    # above compares): short, or qualified with its parameters.
    named = routine; sub(/::<lambda.*/, "", named)
    if (unit != file || line != number || index(level, named) == 0)
      printf "row +%s: %s | %s | %s | %s; addr2line: %s at %s\n", $2, unit, class, routine, line, level, where
  }' > "$folder/addr2line-differences.txt" || fail "the rows could not be compared with addr2line's"
[ -s "$folder/addr2line.tsv" ] || fail "addr2line read none of the rows"
[ -s "$folder/addr2line-differences.txt" ] &&
  { cat "$folder/addr2line-differences.txt"; fail "call-stack rows differ from addr2line's inline chain"; }

[ "$failures" -eq 0 ] && echo "the lab's log and its XML copy: all checks passed"
exit $((failures > 0))
