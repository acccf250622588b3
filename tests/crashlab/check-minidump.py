#!/usr/bin/env python3
"""The crash lab's minidump opened by a real debugger on the host.

For each fault the lab raises, the report in its log must name the dump it
kept; lldb, given that dump with the program file beside it, must stop on
the report's exception thread at the report's address, with the registers
of the report's CPU part, in the routine and line of the report's first
call-stack row.

Usage: check-minidump.py FAULTRA_LAB WINE_RUN
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

CASES = [
    ("an access violation in the main thread", ["read-av"]),
    ("an access violation in a thread object", ["write-av", "--thread", "rtl"]),
    ("a stack overflow", ["stack-overflow"]),
]
REGISTERS = ["EAX", "EBX", "ECX", "EDX", "ESI", "EDI", "ESP", "EIP"]


def windows(path):
    return "Z:" + path.replace("/", "\\")


def host(path):
    return path[2:].replace("\\", "/") if path.startswith("Z:") else path


def report_facts(report):
    facts = {}
    kept = re.search(r"^  8\.1 File *: (.+)$", report, re.M)
    facts["dump"] = host(kept.group(1).strip()) if kept else None
    thread = re.search(r"^\|\*Exception Thread: ID=(\d+);", report, re.M)
    facts["thread"] = int(thread.group(1)) if thread else None
    row = re.search(r"^\|\*Exception Thread:.*\n\|-+\|\n(\|[0-9A-F]{8}\|.*)$", report, re.M)
    cells = [c.strip() for c in row.group(1).split("|")[1:-1]] if row else []
    facts["routine"] = cells[4] if len(cells) > 5 else None
    facts["line"] = cells[5].split("[")[0] if len(cells) > 5 else None
    facts["registers"] = {
        name: int(value, 16)
        for name, value in re.findall(r"\b(E[A-Z]{2}): ([0-9A-F]{8})\b", report)
        if name in REGISTERS
    }
    return facts


def lldb_view(dump):
    run = subprocess.run(
        ["lldb-14", "--batch", "--no-lldbinit", "-c", os.path.basename(dump),
         "-o", "thread list", "-o", "register read"],
        cwd=os.path.dirname(dump), capture_output=True, text=True, timeout=120)
    return run.stdout


def check(lab, wine_run, folder, title, arguments):
    failures = []
    log = os.path.join(folder, "lab.qxf")
    options = os.path.join(folder, "dump.options")
    with open(options, "w", newline="") as f:
        f.write("LogLocation = %s\r\n" % windows(log).replace("\\", "\\\\"))
    if os.path.exists(log):
        os.remove(log)
    subprocess.run([wine_run, lab, *arguments, "--options", windows(options)],
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    report = open(log, encoding="latin-1").read().replace("\r", "") if os.path.exists(log) else ""
    facts = report_facts(report)
    if not facts["dump"] or not os.path.exists(facts["dump"]):
        return ["%s: the report names no kept dump that exists (%s)" % (title, facts["dump"])]
    # The program file beside the dump, as a developer would put it.
    shutil.copy(lab, os.path.join(os.path.dirname(facts["dump"]), os.path.basename(lab)))
    view = lldb_view(facts["dump"])
    stopped = re.search(r"^\* thread #\d+: tid = (0x[0-9a-f]+), (0x[0-9a-f]+) [^`\s]+`(.*?)(?: \+ \d+)?, stop reason",
                        view, re.M)
    if not stopped:
        return ["%s: lldb shows no stopped thread in a routine:\n%s" % (title, view)]
    tid, address, routine = int(stopped.group(1), 16), int(stopped.group(2), 16), stopped.group(3)
    if tid != facts["thread"]:
        failures.append("%s: lldb stops on thread %d, the report's exception thread is %s" %
                        (title, tid, facts["thread"]))
    if address != facts["registers"].get("EIP"):
        failures.append("%s: lldb stops at %08X, the report's EIP is %s" %
                        (title, address, facts["registers"].get("EIP")))
    for name in REGISTERS:
        got = re.search(r"^\s*%s = (0x[0-9a-f]+)" % name.lower(), view, re.M)
        if not got or int(got.group(1), 16) != facts["registers"].get(name):
            failures.append("%s: %s is %s in lldb, %s in the report" %
                            (title, name, got.group(1) if got else None, facts["registers"].get(name)))
    if not facts["routine"] or not re.search(r"\b%s\(" % re.escape(facts["routine"]), routine):
        failures.append("%s: lldb names %r, the report's first row %r" % (title, routine, facts["routine"]))
    line = re.search(r"^\s*eip = 0x[0-9a-f]+ .* at (\d+):", view, re.M)
    if not line or line.group(1) != facts["line"]:
        failures.append("%s: lldb gives line %s, the report's first row %s" %
                        (title, line.group(1) if line else None, facts["line"]))
    size = os.path.getsize(facts["dump"])
    if size > 1024 * 1024:
        failures.append("%s: the dump takes %d bytes" % (title, size))
    return failures


def main():
    lab, wine_run = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for title, arguments in CASES:
            failures += check(lab, wine_run, folder, title, arguments)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("the lab's minidumps: all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
