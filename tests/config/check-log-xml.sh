#!/usr/bin/env bash
# Judges the XML copy that log_xml_sample wrote with xmllint: it must be
# well-formed, hold one element per section in order, and carry the values
# of the text reports.
# Usage: check-log-xml.sh FOLDER
set -uo pipefail
xml="$1/sample.xml"
# shellcheck source=../support/xpath-checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/xpath-checks.sh"

xmllint --noout "$xml" || { echo "FAIL: xmllint refuses $xml"; exit 1; }

expect 'count(/Doc/Log)' 2
expect 'string(/Doc/Log[1]/@Version)' 6.0.20
expect_sections 1
expect_sections 2
expect 'string(/Doc/Log[1]/General/Group[2]/@ID)' 2
expect 'string(/Doc/Log[1]/General/Group[2]/@Label)' Exception
expect 'string(/Doc/Log[1]/General/Group[2]/Line[@ID="2.7"]/@Value)' 4A1F
expect 'string(/Doc/Log[1]/General/Group[2]/Line[@ID="2.8"]/@Value)' 2
expect 'string(/Doc/Log[2]/General/Group[2]/Line[@ID="2.8"]/@Value)' 1
expect 'string(/Doc/Log[1]/General/Group[1]/Line[@ID="1.2"]/@Value)' '-x "a b"'
expect 'string(/Doc/Log[1]/General/Group[2]/Line[@ID="2.6"]/@Value)' "$(printf 'first line has a colon: here\r\nsecond <line> & "quoted"')"
expect 'string(/Doc/Log[1]/CallStack/ExceptionThread/@ID)' 1234
expect 'string(/Doc/Log[1]/CallStack/ExceptionThread/@MainThread)' True
expect 'count(/Doc/Log[1]/CallStack/ExceptionThread/Line)' 2
expect 'string(/Doc/Log[1]/CallStack/ExceptionThread/Line[1]/@Procedure)' VerifyBtnClick
expect 'string(/Doc/Log[1]/CallStack/ExceptionThread/Line[1]/@Line)' 42
expect 'string(/Doc/Log[1]/CallStack/ExceptionThread/Line[1]/@Offset)' 3
expect 'string(/Doc/Log[1]/CallStack/RunningThread/@Class)' TWorker
expect 'string(/Doc/Log[1]/CallStack/RunningThread/@MainThread)' False
expect 'string(/Doc/Log[1]/Modules/Module/@Path)' 'C:\orventa'
expect 'string(/Doc/Log[1]/Processes/Process/@Priority)' Normal
expect 'count(/Doc/Log[1]/Assembler/Line)' 4
expect 'string(/Doc/Log[1]/Assembler/Line[4]/@Address)' 00401A2B
expect 'string(/Doc/Log[1]/Assembler/Line[4]/@Command)' 'mov [eax], edx'
expect 'string(/Doc/Log[1]/Assembler/Line[4]/@Comment)' '<-- EXCEPTION'
expect 'string(/Doc/Log[1]/CPU/Registers/@EIP)' 00401A2B
expect 'string(/Doc/Log[1]/CPU/Registers/@ESI)' 00000002
expect 'count(/Doc/Log[1]/CPU/Stack/Line)' 2
expect 'string(/Doc/Log[1]/CPU/Stack/Line[2]/@Value)' 7C816D4F
expect 'string(/Doc/Log[1]/CPU/MemoryDump/Line[1]/@Chars)' '....ABCDEFGHIJKL'

[ "$failures" -eq 0 ] && echo "XML copy: all checks passed"
exit $((failures > 0))
