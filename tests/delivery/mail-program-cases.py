#!/usr/bin/python3
"""The crash lab hands its reports to the user's mail program (channel 1):
a MAPI library of the tests registered as the mail program's records every
call and copies the attached files; a mailto program of the tests records
its command line. Both are registered in the namespace's private view of
the prefix. Run inside in-loopback-namespace.sh with MENDORA_LOOPBACK_DISPLAY=1.
Usage: mail-program-cases.py FAULTRALAB_EXE RECORDING_MAPI_DLL RECORD_MAILTO_EXE SCRATCH_FOLDER"""
import io
import os
import re
import shutil
import subprocess
import sys
import urllib.parse
import zipfile
from pathlib import Path

from smtp_peers import windows_path

lab_exe, mapi_dll, mailto_exe, scratch = (Path(argument) for argument in sys.argv[1:5])
shutil.rmtree(scratch, ignore_errors=True)
scratch.mkdir(parents=True)
failures = []
# The longest command line a process starts with, its end excluded.
COMMAND_LINE_ROOM = 32766


def fail(case, message):
    failures.append(f"{case}: {message}")
    print(f"FAIL: {case}: {message}")


def reg(*arguments):
    subprocess.run(["wine", "reg", *arguments, "/f"], check=True, capture_output=True, stdin=subprocess.DEVNULL)


def register_mail_program(dll):
    reg("add", r"HKCU\Software\Clients\Mail", "/ve", "/d", "Correio de Teste")
    reg("add", r"HKCU\Software\Clients\Mail\Correio de Teste", "/v", "DLLPath", "/d", dll)


def register_mailto(command):
    reg("add", r"HKCR\mailto\shell\open\command", "/ve", "/d", command)


def run_lab(case, options, answer):
    """Runs the lab's read-av in its own folder with the MAPI library answering
    `answer`; answers its output lines, folder, the MAPI calls and the mailto
    command lines."""
    folder = scratch / case
    (folder / "mapi").mkdir(parents=True)
    shutil.copy(lab_exe, folder)
    (folder / "send.options").write_text("\n".join(options) + "\n", encoding="utf-8")
    environment = dict(os.environ, FAULTRA_MAPI_RECORD=windows_path(folder / "mapi"), FAULTRA_MAPI_ANSWER=answer,
                       FAULTRA_MAILTO_RECORD=windows_path(folder / "mailto.txt"),
                       LAB_SUBJECT="(tab)\r\n\t[x]", LAB_BODY="Relat\u00f3rio")
    run = subprocess.run(["wine", str(folder / lab_exe.name), "read-av", "--options",
                          windows_path(folder / "send.options")],
                         capture_output=True, timeout=180, stdin=subprocess.DEVNULL, cwd=folder, env=environment)
    calls = folder / "mapi" / "calls.txt"
    mailto = folder / "mailto.txt"
    return (run.stdout.decode("cp1252").splitlines(), folder,
            calls.read_text().splitlines() if calls.exists() else [],
            mailto.read_bytes().split(b"\n")[:-1] if mailto.exists() else [])


def mail_options(*more):
    return ["MailDelivery = 1", "SendFlags = AttachLastHtmlPage", "MailRecipients = suporte@farmacia.test ;; , gerente@farmacia.test",
            "MailSubjectLine = Erro %LAB_SUBJECT%", "MailBody = Segue o %LAB_BODY%.", *more]


def sent_lines(lines):
    return [line for line in lines if line.startswith(("sending:", "sent:", "send failed:"))]


def text(hex_text):
    return bytes.fromhex(hex_text).decode("cp1252")


def fields(line):
    return dict(part.split("=", 1) for part in line.split()[1:])


def check_message(case, calls, folder, send_flags):
    """The logon, the message and the logoff, in this order, as the options ask."""
    kinds = [call.split()[0] for call in calls]
    if kinds[:2] != ["logon", "send"] or kinds[-1] != "logoff":
        fail(case, f"calls {kinds}")
        return
    logon, send, logoff = fields(calls[0]), fields(calls[1]), fields(calls[-1])
    if logon != {"parent": "0", "profile": "-", "password": "-", "flags": "1"}:
        fail(case, f"logon {logon}")
    if send["flags"] != str(send_flags) or send["session"] != logoff["session"] != "24149":
        fail(case, f"send {send}, logoff {logoff}")
    lines = {call.split()[0]: call for call in calls}
    subject = text(lines["subject"].split()[1])
    if subject != "Erro (tab) [x]":
        fail(case, f"subject {subject!r}")
    note = text(lines["note"].split()[1])
    if note != "Segue o Relat\u00f3rio.":
        fail(case, f"note {note!r}")
    recipients = [fields(call) for call in calls if call.startswith("recipient ")]
    named = [(r["class"], text(r["name"]), text(r["address"])) for r in recipients]
    if named != [("1", "suporte@farmacia.test", "SMTP:suporte@farmacia.test"),
                 ("1", "gerente@farmacia.test", "SMTP:gerente@farmacia.test")]:
        fail(case, f"recipients {named}")
    files = [fields(call) for call in calls if call.startswith("file ")]
    if lines["files"] != "files 1 array=1" or len(files) != 1:
        fail(case, f"files {lines['files']}")
        return
    path, name = text(files[0]["path"]), text(files[0]["name"])
    if files[0]["position"] != str(0xFFFFFFFF) or not re.fullmatch(r"[A-Z]:\\.*\\BugReport\.zip", path) or \
            name != "BugReport.zip":
        fail(case, f"file {files[0]['position']} {path} {name}")
    archive = zipfile.ZipFile(io.BytesIO((folder / "mapi" / "attachment-0").read_bytes()))
    log = (folder / "FaultraLab.qxf").read_bytes()
    if archive.namelist() != ["FaultraLab.qxf"] or archive.read("FaultraLab.qxf").rstrip(b"\r\n") != log.rstrip(b"\r\n"):
        fail(case, f"the attached archive holds {archive.namelist()}, not the log's report")


register_mailto(f'"{windows_path(mailto_exe)}" "%1"')
register_mail_program(windows_path(mapi_dll))

# The mail program takes the message, or its user closes the compose window:
# both are a delivery, and the mailto program is never started.
# The lab has no last web page: its bit attaches nothing.
for case, answer, send_flags, mapi_flags in [("taken", "0", "AttachLastHtmlPage", 1),
                                             ("closed", "1", "ShowSendProgress", 9)]:
    lines, folder, calls, mailto = run_lab(case, mail_options(f"SendFlags = {send_flags}"), answer)
    if sent_lines(lines) != ["sending: e-mail", "sent: e-mail yes"] or mailto:
        fail(case, f"lab said {sent_lines(lines)}, mailto started {len(mailto)} times")
    check_message(case, calls, folder, mapi_flags)

# The mail program refuses: the mailto program gets the configured body, three
# line breaks and the whole report.
lines, folder, calls, mailto = run_lab("refused", mail_options(), "2")
if sent_lines(lines) != ["sending: e-mail", "sent: e-mail yes"] or len(mailto) != 1:
    fail("refused", f"lab said {sent_lines(lines)}, mailto started {len(mailto)} times")
else:
    line = mailto[0].rstrip(b"\r")
    head = b'"' + windows_path(mailto_exe).encode() + b'" "mailto:suporte@farmacia.test ;; , gerente@farmacia.test' \
        b'?Subject=Erro%20%28tab%29%0D%0A%09%5Bx%5D&Body='
    if not line.startswith(head) or not line.endswith(b'"'):
        fail("refused", f"command line {line[:300]!r}")
    encoded = line[len(head):-1]
    if re.search(rb"[^-0-9A-Za-z%\x80-\xff]|%(?![0-9A-F]{2})", encoded):
        fail("refused", "the body holds bytes the encoding changes, or a cut escape")
    body = urllib.parse.unquote_to_bytes(encoded)
    report = (folder / "FaultraLab.qxf").read_bytes().rstrip(b"\r\n")
    whole = "Segue o Relat\u00f3rio.".encode("cp1252") + b"\r\n\r\n\r\n" + report
    if b"\xf3rio%2E" not in encoded or body.rstrip(b"\r\n") != whole:
        fail("refused", "the body is not the configured text with the report")
    if len(line) > COMMAND_LINE_ROOM:
        fail("refused", f"command line of {len(line)} characters")

# A mailto command naming no program: its system message is the warning,
# and nothing was delivered.
register_mailto(r'"C:\nenhum\correio.exe" "%1"')
lines, folder, calls, mailto = run_lab("no-mailto", mail_options(), "2")
said = sent_lines(lines)
if len(said) != 3 or not said[1].startswith("send failed: e-mail: ") or said[2] != "sent: e-mail no":
    fail("no-mailto", f"lab said {said}")

if failures:
    print(f"mail-program-cases: {len(failures)} failure(s)")
    sys.exit(1)
print("mail-program-cases: all cases pass")
