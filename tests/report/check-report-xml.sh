#!/usr/bin/env bash
# Judges what report_xml_sample wrote: the log holds the report once with
# its count raised by the duplicate, and xmllint accepts the XML copy, which
# carries one element per section and the values of the text report.
# Usage: check-report-xml.sh FOLDER
set -uo pipefail
folder="$1"
xml="$folder/report.xml"
# shellcheck source=../support/xpath-checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/xpath-checks.sh"

# The text's lines: CR LF throughout, three line breaks closing the log.
ending="$(tail -c 8 "$folder/report.qxf" | od -An -tx1 | tr -d ' \n')"
[ "${ending:4}" = 0d0a0d0a0d0a ] && [ "${ending:0:4}" != 0d0a ] ||
  fail "the log does not end in exactly three line breaks ($ending)"
[ "$(tr -cd '\n' < "$folder/report.qxf" | wc -c)" = "$(grep -c $'\r$' "$folder/report.qxf")" ] ||
  fail "a line of the log does not end in CR LF"

xmllint --noout "$xml" || { echo "FAIL: xmllint refuses $xml"; exit 1; }

expect 'count(/Doc/Log)' 1
expect_sections 1
expect 'count(/Doc/Log/General/Group)' 8
expect 'string(/Doc/Log/General/Group[8]/@ID)' 8
expect 'string(/Doc/Log/General/Group[2]/Line[@ID="2.7"]/@Value)' 5A5A
expect 'string(/Doc/Log/General/Group[2]/Line[@ID="2.8"]/@Value)' 2
expect 'string(/Doc/Log/CallStack/ExceptionThread/@MainThread)' True
expect 'count(/Doc/Log/CallStack/ExceptionThread/Line)' 1
expect 'contains(/Doc/Log/CallStack/ExceptionThread/Line/@Procedure, "BuildReport")' true
expect 'string(/Doc/Log/CallStack/ExceptionThread/Line/@Unit)' ReportXmlSample.cpp
module_rows="$(grep -c '^|[0-9A-F]\{8\}|' <(sed -n '/^Modules Information:/,/^$/p' "$folder/report.txt" | tr -d '\r'))"
expect 'count(/Doc/Log/Modules/Module)' "$module_rows"
expect 'boolean(/Doc/Log/Modules/Module[@Name="report_xml_sample.exe"])' true
expect 'boolean(/Doc/Log/Processes/Process[@Name="report_xml_sample.exe"])' true
expect 'count(/Doc/Log/Assembler/Line[contains(@Comment, "<-- EXCEPTION")])' 1
for register in EAX EBX ECX EDX ESI EDI ESP EIP; do
  expect "string-length(/Doc/Log/CPU/Registers/@$register)" 8
done
expect 'count(/Doc/Log/CPU/Stack/Line)' 16
expect 'count(/Doc/Log/CPU/MemoryDump/Line)' 16

[ "$failures" -eq 0 ] && echo "report and XML copy: all checks passed"
exit $((failures > 0))
