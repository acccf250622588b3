#!/usr/bin/python3
"""Mendora's reports go where the administrator's [Delivery] section of the
alias file says: each case copies the real Mendora.exe into a folder of its
own with an alias file whose alias is broken (start-up then ends with the
engine's error, which the crash runtime reports), runs it unattended, and
judges what the SMTP server on loopback received and that the SMTP password
appears nowhere: not in the log, the output, the report or the message.
Run inside in-loopback-namespace.sh with MENDORA_LOOPBACK_DISPLAY=1.
Usage: mendora-send-cases.py MENDORA_EXE SCRATCH_FOLDER"""
import email
import email.policy
import io
import os
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

from smtp_peers import Recorder, SmtpServer, free_port, windows_path

mendora_exe, scratch = Path(sys.argv[1]), Path(sys.argv[2])
shutil.rmtree(scratch, ignore_errors=True)
scratch.mkdir(parents=True)
failures = []
USER, PASSWORD = "alertas", "Fa\\rm@cia;S3nha 9"


def fail(case, message):
    failures.append(f"{case}: {message}")
    print(f"FAIL: {case}: {message}")


def run_mendora(case, delivery, again=False):
    """Mendora /auto with the section's lines (`again`: in the case's folder
    as an earlier run left it); answers its output and folder."""
    folder = scratch / case
    if not again:
        folder.mkdir()
        shutil.copy(mendora_exe, folder)
    aliases = ["[Alias ORVTESTE]", "esta linha quebra o alias", *delivery]
    (folder / "aliases.ini").write_bytes("\r\n".join(aliases).encode("cp1252") + b"\r\n")
    run = subprocess.run(["wine", str(folder / mendora_exe.name), "/auto"], capture_output=True, timeout=180,
                         stdin=subprocess.DEVNULL, cwd=folder,
                         env={**os.environ, "MENDORA_ALIASES": windows_path(folder / "aliases.ini")})
    log = folder / "Mendora.qxf"
    return run, (log.read_bytes() if log.exists() else b""), folder


def smtp_section(port, *more):
    return ["[Delivery]", "Mail=smtp", "Recipients=suporte@farmacia.test", "Sender=mendora@farmacia.test",
            "SmtpServer=127.0.0.1", f"SmtpPort={port}", f"SmtpUser={USER}", f"SmtpPassword={PASSWORD}",
            "Subject=Erro no Mendora da filial", *more]


def leaks(*texts):
    secret = PASSWORD.encode("cp1252")
    return [i for i, text in enumerate(texts) if secret in text]


# Configured: one message, authenticated, whose archive holds the report the
# log has; the password is in none of log, output, report or message.
recorder = Recorder()
with SmtpServer(recorder, credentials=(USER, PASSWORD)) as server:
    run, log, folder = run_mendora("configured", smtp_section(server.port))
if run.returncode != 2 or not log:
    fail("configured", f"status {run.returncode}, log {log[:200]!r}")
if len(recorder.envelopes) != 1:
    fail("configured", f"{len(recorder.envelopes)} messages; stderr {run.stderr[-400:]!r}")
else:
    _, recipients, content, authenticated = recorder.envelopes[0]
    message = email.message_from_bytes(content, policy=email.policy.compat32)
    if not authenticated or recipients != ["suporte@farmacia.test"] or \
            message["Subject"] != "Erro no Mendora da filial":
        fail("configured", f"to {recipients}, subject {message['Subject']!r}, authenticated {authenticated}")
    archives = [part.get_payload(decode=True) for part in message.get_payload()[1:]
                if part.get_filename() == "BugReport.zip"]
    report = zipfile.ZipFile(io.BytesIO(archives[0])).read("Mendora.qxf") if archives else b""
    if report.rstrip(b"\r\n") != log.rstrip(b"\r\n"):
        fail("configured", "the archive does not hold the report the log has")
    found = leaks(log, run.stdout, run.stderr, report, content)
    if found:
        fail("configured", f"the password appears in {[['log', 'stdout', 'stderr', 'report', 'message'][i] for i in found]}")

# A wrong value: a clear error naming the line, nothing sent, the report
# still in the log, and the password nowhere.
recorder = Recorder()
with SmtpServer(recorder, credentials=(USER, PASSWORD)) as server:
    run, log, folder = run_mendora("wrong-port", smtp_section(server.port, "SmtpPort=vinte e cinco"))
stderr = run.stderr.decode("cp1252")
if "linha 12 da seção [Delivery]: o valor de SmtpPort não é válido." not in stderr or recorder.envelopes or \
        not log or leaks(log, run.stdout, run.stderr):
    fail("wrong-port", f"stderr {stderr[-600:]!r}, {len(recorder.envelopes)} messages, log {len(log)} bytes")

# No section: nothing is sent, the report is in the log.
recorder = Recorder()
with SmtpServer(recorder) as server:
    run, log, folder = run_mendora("not-configured", [])
if recorder.envelopes or not log:
    fail("not-configured", f"{len(recorder.envelopes)} messages, log {len(log)} bytes")

# Offline at the fault: the report waits in the outbox; the next run, with
# the server up, sends it (its own fault is a repeat, which is never sent),
# and the outbox is empty.
port = free_port()
run, log, folder = run_mendora("offline", smtp_section(port))
waiting = sorted(path.name for path in (folder / "Mendora.outbox").glob("*.txt"))
if len(waiting) != 1:
    fail("offline", f"the outbox holds {waiting}")
recorder = Recorder()
with SmtpServer(recorder, port=port, credentials=(USER, PASSWORD)) as server:
    run, log, folder = run_mendora("offline", smtp_section(port), again=True)
if len(recorder.envelopes) != 1:
    fail("offline", f"{len(recorder.envelopes)} messages at the next run; stderr {run.stderr[-400:]!r}")
else:
    message = email.message_from_bytes(recorder.envelopes[0][2], policy=email.policy.compat32)
    archives = [part.get_payload(decode=True) for part in message.get_payload()[1:]
                if part.get_filename() == "BugReport.zip"]
    if not archives or b"Mendora.exe" not in zipfile.ZipFile(io.BytesIO(archives[0])).read("Mendora.qxf"):
        fail("offline", "the message sent later lacks the report")
left = sorted(path.name for path in (folder / "Mendora.outbox").glob("*") if path.name != "Outbox.log")
if left:
    fail("offline", f"the outbox still holds {left}")

if failures:
    print(f"mendora-send-cases: {len(failures)} failure(s)")
    sys.exit(1)
print("mendora-send-cases: all cases pass")
