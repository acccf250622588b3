#!/usr/bin/python3
"""The crash lab's outbox against an SMTP server, lighttpd and a tracker
stand-in on loopback: a report the lab could not send waits beside its log
and goes at a later start, to each channel that still owes it. Each case
gives the lab a folder of its own and runs it several times there.
Run inside in-loopback-namespace.sh with MENDORA_LOOPBACK_DISPLAY=1.
Usage: lab-outbox-cases.py FAULTRALAB_EXE CLOSE_WINDOW_EXE SCRATCH_FOLDER"""
import email
import email.policy
import io
import re
import shutil
import socket
import subprocess
import sys
import threading
import time
import zipfile
from pathlib import Path

from smtp_peers import Recorder, SmtpServer, free_port, windows_path

sys.path.insert(0, str(Path(__file__).resolve().parent / "web"))
from peers import Lighttpd, make_certificate, multipart_parts  # noqa: E402
from trackers import Mantis  # noqa: E402

lab_exe, close_window_exe, scratch = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3]).resolve()
shutil.rmtree(scratch, ignore_errors=True)
scratch.mkdir(parents=True)
failures = []
# Every report of the same error counts as one, or every report stands alone.
COUNTED, EACH = "LogFlags = SkipDuplicates ModulesSections CpuSections", "LogFlags = ModulesSections CpuSections"


def fail(case, message):
    failures.append(f"{case}: {message}")
    print(f"FAIL: {case}: {message}")


def smtp_options(port):
    return ["MailDelivery = 2", "SmtpServer = 127.0.0.1", f"SmtpServerPort = {port}",
            "MailRecipients = suporte@farmacia.test", "SenderAddress = lab@farmacia.test",
            "MailSubjectLine = Erro no laboratorio", "MailBody = Segue o relatorio."]


def http_options(port):
    return ["WebDelivery = 1", "WebAddress = 127.0.0.1/web/peer.cgi", f"WebServerPort = {port}"]


def mantis_options(port):
    return ["WebDelivery = 6", "WebAddress = http://127.0.0.1/mantis", f"WebServerPort = {port}",
            f"TrackerLogin = {Mantis.USER}", f"TrackerLoginPassword = {Mantis.PASSWORD}",
            "TrackerProjectName = Mendora", "TrackerCategoryName = Geral"]


def set_options(folder, channels, log_flags=COUNTED, send_flags=0):
    """The channels of the lab's next runs in that folder."""
    (folder / "send.options").write_text("\n".join([*channels, f"SendFlags = {send_flags}", log_flags]) + "\n",
                                         encoding="utf-8")


def lab_folder(case, channels, log_flags=COUNTED, send_flags=0):
    folder = scratch / case
    folder.mkdir()
    shutil.copy(lab_exe, folder)
    set_options(folder, channels, log_flags, send_flags)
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
        self.taken = []
        return self

    def wait_for_connection(self, seconds):
        """True once a client has connected (kept open, unanswered)."""
        self.listener.settimeout(seconds)
        try:
            self.taken.append(self.listener.accept()[0])
            return True
        except socket.timeout:
            return False

    def __exit__(self, *exc):
        for connection in self.taken:
            connection.close()
        self.listener.close()


class TimedLines:
    """The lines a process writes, each with the moment it arrived."""

    def __init__(self, process):
        self.lines = []
        self.reader = threading.Thread(target=self.read, args=(process.stdout,), daemon=True)
        self.reader.start()
        # Wine's messages on standard error must not fill its pipe.
        threading.Thread(target=process.stderr.read, daemon=True).start()

    def read(self, stream):
        for line in stream:
            self.lines.append((time.monotonic(), line.decode("cp1252").rstrip("\r\n")))

    def when(self, text):
        return next((moment for moment, line in self.lines if line == text), None)

    def said(self):
        return [line for _, line in self.lines if line.startswith(("sending:", "sent:", "send failed:"))]


# Down at the fault, up at the next start: the lab sends the waiting report
# whatever it then runs, and the outbox is empty.
port = free_port()
folder = lab_folder("later", smtp_options(port))
run_lab(folder, "read-av")
texts = waiting_texts(folder)
if len(texts) != 1 or [Path(name).suffix for name in outbox(folder)] != [".facts", ".mail", ".txt", ".log"]:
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
folder = lab_folder("recurring", smtp_options(port))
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
folder = lab_folder("eleven", smtp_options(port), EACH)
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

def delivered_at_next_start(case, folder):
    """The lab started again with a healthy SMTP server sends the one report
    that waits, and the outbox is left empty."""
    texts = waiting_texts(folder)
    set_options(folder, smtp_options(port := free_port()))
    recorder = Recorder()
    with SmtpServer(recorder, port=port):
        run_lab(folder, "abort")
    copies = log_copies(case, recorder)
    if len(texts) != 1 or len(copies) != 1 or not same_report(copies[0], texts[0]) or waiting_texts(folder):
        fail(case, f"{len(texts)} waited, {len(copies)} arrived, {len(waiting_texts(folder))} still wait")


# A server that takes the connection and hangs, for mail and for the HTTP
# upload: the budget ends the send at the fault (which says it failed) and at
# the next start, and the report still waits.
for case, options, channel in [("hanging", smtp_options, "e-mail"), ("web-hanging", http_options, "web")]:
    with HangingServer() as hanging:
        folder = lab_folder(case, options(hanging.port))
        took, said = [], []
        for kind in ("read-av", "abort"):
            began = time.monotonic()
            output, _ = start_lab(folder, kind, "--send-budget", "3").communicate(timeout=240)
            took.append(round(time.monotonic() - began, 1))
            said += [line for line in output.decode("cp1252").splitlines() if line.startswith("send failed:")]
    if any(seconds > 20 for seconds in took) or len(waiting_texts(folder)) != 1:
        fail(case, f"the runs took {took} s; the outbox holds {outbox(folder)}")
    if len(said) != 1 or not said[0].startswith(f"send failed: {channel}: "):
        fail(case, f"lab said {said}")

# The lab killed in the middle of sending: the report waits whole and goes
# at the next start.
with HangingServer() as hanging:
    folder = lab_folder("killed", smtp_options(hanging.port))
    lab = start_lab(folder, "read-av")
    time.sleep(8)
    subprocess.run(["wineserver", "-k"])
    lab.communicate(timeout=60)
delivered_at_next_start("killed", folder)

# The user closes the send-progress window while the server hangs: the send
# ends at once with the channel's warning, not when the budget is spent; the
# report waits and goes at the next start.
with HangingServer() as hanging:
    folder = lab_folder("cancelled", smtp_options(hanging.port), send_flags=1)
    lab = start_lab(folder, "read-av")
    lab_lines = TimedLines(lab)
    connected = hanging.wait_for_connection(120)
    closer = subprocess.Popen(["wine", str(close_window_exe), "Send.", "30"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    closer_lines = TimedLines(closer)
    closer.wait(timeout=120)
    closer_lines.reader.join(timeout=30)
    lab_lines.reader.join(timeout=120)
    lab.wait(timeout=60)
closed, ended = closer_lines.when("closed"), lab_lines.when("sent: e-mail no")
said = lab_lines.said()
if not connected or closed is None or ended is None or ended - closed > 3:
    fail("cancelled", f"connected {connected}, window closed {closed is not None}, send ended "
                      f"{None if None in (closed, ended) else round(ended - closed, 1)} s after the close: {said}")
if len(said) != 3 or not said[1].startswith("send failed: e-mail: [SMTP] Socket timeout."):
    fail("cancelled", f"lab said {said}")
delivered_at_next_start("cancelled", folder)


def uploaded_reports(case, requests):
    """The log copy of each archive posted, in the order received."""
    copies = []
    for request in requests:
        archives = [content for _, filename, content in multipart_parts(request) if filename == "BugReport.zip"]
        if len(archives) != 1:
            fail(case, "an upload has no BugReport.zip")
            continue
        copies.append(zipfile.ZipFile(io.BytesIO(archives[0])).read("FaultraLab.qxf"))
    return copies


certificate = make_certificate(scratch / "certificate")
web = Lighttpd(scratch / "web", certificate)

# HTTP upload: the web server down at the fault, up at the next start.
folder = lab_folder("web-later", http_options(web.port))
run_lab(folder, "read-av")
texts = waiting_texts(folder)
with web:
    run_lab(folder, "abort")
    copies = uploaded_reports("web-later", web.received())
if len(texts) != 1 or len(copies) != 1 or not same_report(copies[0], texts[0]) or waiting_texts(folder):
    fail("web-later", f"{len(texts)} waited, {len(copies)} arrived, {len(waiting_texts(folder))} still wait")

# Mail taken at the fault, the upload not: the report waits for the web only,
# and the next start uploads it without mailing it again.
mail_port = free_port()
folder = lab_folder("mail-yes-web-no", smtp_options(mail_port) + http_options(web.port))
recorder = Recorder()
with SmtpServer(recorder, port=mail_port):
    run_lab(folder, "read-av")
    mailed_at_fault = len(log_copies("mail-yes-web-no", recorder))
    owed = outbox(folder)
    texts = waiting_texts(folder)
    with web:
        run_lab(folder, "abort")
        copies = uploaded_reports("mail-yes-web-no", web.received())
if mailed_at_fault != 1 or len(recorder.envelopes) != 1 or not any(name.endswith(".web") for name in owed) or \
        any(name.endswith(".mail") for name in owed):
    fail("mail-yes-web-no", f"{mailed_at_fault} mailed at the fault, {len(recorder.envelopes)} in all; owed {owed}")
if len(texts) != 1 or len(copies) != 1 or not same_report(copies[0], texts[0]) or waiting_texts(folder):
    fail("mail-yes-web-no", f"{len(texts)} waited, {len(copies)} uploaded, {len(waiting_texts(folder))} still wait")

# A tracker down at the fault (nothing listens where the lab looks), there at
# the next start: the bug it files names the fault as one filed at once does.
folder = lab_folder("tracker-later", mantis_options(free_port()))
run_lab(folder, "read-av", "--web-field", "Loja=12")
texts = waiting_texts(folder)
with Mantis({"Mendora": ["Geral"]}) as tracker:
    set_options(folder, mantis_options(tracker.port))
    run_lab(folder, "abort")
    bugs = list(tracker.bugs.values())
    posted = [r.form for r in tracker.requests if r.method == "POST" and "Loja" in r.form]
log = (folder / "FaultraLab.qxf").read_bytes()
found = re.search(rb"2\.7 ID\s*: ([0-9A-F]{4})", log)
bug_id = found.group(1).decode() if found else "?"
title = bugs[0].title if bugs else ""
if len(texts) != 1 or len(bugs) != 1 or f"EAccessViolation ({bug_id})" not in title or waiting_texts(folder):
    fail("tracker-later", f"{len(texts)} waited, bugs {[bug.title for bug in bugs]}, {len(waiting_texts(folder))} wait")
elif len(bugs[0].attachments) != 1 or not same_report(
        zipfile.ZipFile(io.BytesIO(bugs[0].attachments[0][1])).read("FaultraLab.qxf"), texts[0]):
    fail("tracker-later", "the bug's archive is not the waiting report")
if not posted or any(form["Loja"] != ["12"] for form in posted):
    fail("tracker-later", "the lab's custom web field was not sent")

if failures:
    print(f"lab-outbox-cases: {len(failures)} failure(s)")
    sys.exit(1)
print("lab-outbox-cases: all cases pass")
