#!/usr/bin/python3
"""The crash lab's outbox against an SMTP server on loopback: a report the
lab could not send waits beside its log and goes at a later start. Each
case gives the lab a folder of its own and runs it several times there.
Run inside in-loopback-namespace.sh with MENDORA_LOOPBACK_DISPLAY=1.
Usage: lab-outbox-cases.py FAULTRALAB_EXE SCRATCH_FOLDER"""
import email
import email.policy
import io
import os
import shutil
import socket
import subprocess
import sys
import time
import zipfile
from pathlib import Path

from smtp_peers import Recorder, SmtpServer, free_port, windows_path

lab_exe, scratch = Path(sys.argv[1]), Path(sys.argv[2])
shutil.rmtree(scratch, ignore_errors=True)
scratch.mkdir(parents=True)
failures = []
# Every report of the same error counts as one, or every report stands alone.
COUNTED, EACH = "LogFlags = SkipDuplicates ModulesSections CpuSections", "LogFlags = ModulesSections CpuSections"


def fail(case, message):
    failures.append(f"{case}: {message}")
    print(f"FAIL: {case}: {message}")


def lab_folder(case, port, log_flags=COUNTED):
    folder = scratch / case
    folder.mkdir()
    shutil.copy(lab_exe, folder)
    (folder / "send.options").write_text("\n".join([
        "MailDelivery = 2", "SmtpServer = 127.0.0.1", f"SmtpServerPort = {port}",
        "MailRecipients = suporte@farmacia.test", "SenderAddress = lab@farmacia.test",
        "MailSubjectLine = Erro no laboratorio", "MailBody = Segue o relatorio.", "SendFlags = 0", log_flags]) + "\n",
        encoding="utf-8")
    return folder


def start_lab(folder, kind, *arguments):
    return subprocess.Popen(["wine", str(folder / lab_exe.name), kind, "--options",
                             windows_path(folder / "send.options"), *arguments],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, cwd=folder)


def run_lab(folder, kind, *arguments):
    """Runs the lab to its end; answers the seconds it took."""
    began = time.monotonic()
    start_lab(folder, kind, *arguments).communicate(timeout=240)
    return time.monotonic() - began


def outbox(folder):
    box = folder / "FaultraLab.outbox"
    return sorted(path.name for path in box.glob("*")) if box.exists() else []


def waiting_texts(folder):
    return [path.read_bytes() for path in sorted((folder / "FaultraLab.outbox").glob("*.txt"))]


def log_copies(case, recorder):
    """The log copy each message's archive carries, in the order received."""
    copies = []
    for _, _, content, _ in recorder.envelopes:
        message = email.message_from_bytes(content, policy=email.policy.compat32)
        parts = [part for part in message.get_payload()[1:] if part.get_filename() == "BugReport.zip"]
        if len(parts) != 1:
            fail(case, "a message has no BugReport.zip")
            continue
        archive = zipfile.ZipFile(io.BytesIO(parts[0].get_payload(decode=True)))
        if archive.testzip() is not None:
            fail(case, "a damaged archive arrived")
        copies.append(archive.read("FaultraLab.qxf"))
    return copies


def same_report(copy, text):
    return copy.rstrip(b"\r\n") == text.rstrip(b"\r\n")


def outbox_log(folder):
    path = folder / "FaultraLab.outbox" / "Outbox.log"
    return path.read_text(encoding="cp1252").splitlines() if path.exists() else []


class HangingServer:
    """Takes connections and never says a word."""

    def __enter__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        return self

    def __exit__(self, *exc):
        self.listener.close()


# Down at the fault, up at the next start: the lab sends the waiting report
# whatever it then runs, and the outbox is empty.
port = free_port()
folder = lab_folder("later", port)
run_lab(folder, "read-av")
texts = waiting_texts(folder)
if len(texts) != 1 or len(outbox(folder)) != 3:
    fail("later", f"the outbox holds {outbox(folder)}")
recorder = Recorder()
with SmtpServer(recorder, port=port):
    run_lab(folder, "abort")
copies = log_copies("later", recorder)
if len(copies) != 1 or not texts or not same_report(copies[0], texts[0]) or b"EAccessViolation" not in copies[0]:
    fail("later", f"{len(copies)} reports arrived")
if [name for name in outbox(folder) if name != "Outbox.log"]:
    fail("later", f"the outbox still holds {outbox(folder)}")

# The same error five times while offline: one report waits, counting five.
port = free_port()
folder = lab_folder("recurring", port)
for _ in range(5):
    run_lab(folder, "read-av")
texts = waiting_texts(folder)
if len(texts) != 1 or b"Count              : 5" not in texts[0].replace(b"\t", b" ") and b": 5\r\n" not in texts[0]:
    fail("recurring", f"{len(texts)} waiting reports")
recorder = Recorder()
with SmtpServer(recorder, port=port):
    run_lab(folder, "abort")
copies = log_copies("recurring", recorder)
log = (folder / "FaultraLab.qxf").read_bytes()
if len(copies) != 1 or not same_report(copies[0], log):
    fail("recurring", "the report sent is not the log's, counted five times")

# Eleven faults offline: ten wait, the oldest was dropped with a line in the
# outbox's log, and the ten go later oldest first.
port = free_port()
folder = lab_folder("eleven", port, EACH)
run_lab(folder, "read-av")
first = waiting_texts(folder)
for _ in range(10):
    run_lab(folder, "read-av")
texts = waiting_texts(folder)
if len(texts) != 10 or first[0] in texts:
    fail("eleven", f"{len(texts)} wait, the first {'among them' if first[0] in texts else 'dropped'}")
if not any("dropped" in line and "more than 10" in line for line in outbox_log(folder)):
    fail("eleven", f"the outbox's log says {outbox_log(folder)}")
recorder = Recorder()
with SmtpServer(recorder, port=port):
    run_lab(folder, "abort")
copies = log_copies("eleven", recorder)
if len(copies) != 10 or not all(same_report(copy, text) for copy, text in zip(copies, texts)):
    fail("eleven", f"{len(copies)} arrived, or not oldest first")

# A server that takes the connection and hangs: the budget ends the send at
# the fault and at the next start, and the report still waits.
with HangingServer() as hanging:
    folder = lab_folder("hanging", hanging.port)
    took = [run_lab(folder, "read-av", "--send-budget", "3"), run_lab(folder, "abort", "--send-budget", "3")]
if any(seconds > 25 for seconds in took) or len(waiting_texts(folder)) != 1:
    fail("hanging", f"the runs took {took} s; the outbox holds {outbox(folder)}")

# The lab killed in the middle of sending: the report waits whole and goes
# at the next start.
with HangingServer() as hanging:
    folder = lab_folder("killed", hanging.port)
    lab = start_lab(folder, "read-av")
    time.sleep(8)
    subprocess.run(["wineserver", "-k"])
    lab.communicate(timeout=60)
texts = waiting_texts(folder)
(folder / "send.options").write_text((folder / "send.options").read_text().replace(
    f"SmtpServerPort = {hanging.port}", f"SmtpServerPort = {(port := free_port())}"))
recorder = Recorder()
with SmtpServer(recorder, port=port):
    run_lab(folder, "abort")
copies = log_copies("killed", recorder)
if len(texts) != 1 or len(copies) != 1 or not same_report(copies[0], texts[0]):
    fail("killed", f"{len(texts)} waited, {len(copies)} arrived")

if failures:
    print(f"lab-outbox-cases: {len(failures)} failure(s)")
    sys.exit(1)
print("lab-outbox-cases: all cases pass")
