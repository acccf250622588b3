#!/usr/bin/python3
"""The crash lab sends its reports to an SMTP server on loopback: each case
copies the lab into a folder of its own, gives it an options file and a
fault, and judges what the server received (Python's email, unzip,
pngcheck, PIL) and what the lab announced and left behind.
Run inside in-loopback-namespace.sh with MENDORA_LOOPBACK_DISPLAY=1.
Usage: lab-send-cases.py FAULTRALAB_EXE SCRATCH_FOLDER"""
import email
import email.policy
import io
import os
import shutil
import socket
import subprocess
import sys
import zipfile
from pathlib import Path

from PIL import Image

from smtp_peers import Dnsmasq, Recorder, SmtpServer, free_port, windows_path

lab_exe, scratch = Path(sys.argv[1]), Path(sys.argv[2])
shutil.rmtree(scratch, ignore_errors=True)
scratch.mkdir(parents=True)
failures = []
USER, PASSWORD = "alertas", "s3nh@ Forte!"
ZIP_PASSWORD = "Senha do arquivo 42!"


def fail(case, message):
    failures.append(f"{case}: {message}")
    print(f"FAIL: {case}: {message}")


def run_lab(case, options, *arguments):
    """Runs the lab's read-av in its own folder; answers its output lines and folder."""
    folder = scratch / case
    folder.mkdir()
    shutil.copy(lab_exe, folder)
    (folder / "send.options").write_text("\n".join(options) + "\n", encoding="utf-8")
    run = subprocess.run(["wine", str(folder / lab_exe.name), "read-av", "--options",
                          windows_path(folder / "send.options"), *arguments],
                         capture_output=True, timeout=180, stdin=subprocess.DEVNULL, cwd=folder)
    return run.stdout.decode("cp1252").splitlines(), folder


def smtp_options(port, *more):
    return ["MailDelivery = 2", "SmtpServer = 127.0.0.1", f"SmtpServerPort = {port}",
            "MailRecipients = suporte@farmacia.test", "SenderAddress = lab@farmacia.test",
            "MailSubjectLine = Erro no laboratorio", "MailBody = Segue o relatorio.",
            "SendFlags = AttachScreenshot AttachMinidump", *more]


def archive_of(case, content):
    message = email.message_from_bytes(content, policy=email.policy.compat32)
    parts = [part for part in message.get_payload()[1:] if part.get_filename() == "BugReport.zip"]
    if len(parts) != 1:
        fail(case, "the message has no BugReport.zip")
        return message, None
    return message, zipfile.ZipFile(io.BytesIO(parts[0].get_payload(decode=True)))


def check_screenshot(case, data, folder):
    (folder / "sent.png").write_bytes(data)
    check = subprocess.run(["pngcheck", str(folder / "sent.png")], capture_output=True)
    if check.returncode != 0:
        fail(case, f"pngcheck: {check.stdout.decode()}")
    picture = Image.open(io.BytesIO(data))
    # The lab shows no window of its own: the picture is the whole screen.
    if picture.mode != "P" or picture.size != (1024, 768):
        fail(case, f"screenshot {picture.mode} {picture.size}")


def check_log_copy(case, data, folder):
    log = (folder / "FaultraLab.qxf").read_bytes()
    if not data.endswith(b"\r\n\r\n\r\n") or data.rstrip(b"\r\n") != log.rstrip(b"\r\n"):
        fail(case, "the log copy is not the report the log holds")


def sent_lines(lines):
    return [line for line in lines if line.startswith(("sending:", "sent:", "send failed:"))]


# Through a server without authentication: the archive holds the report as
# the log has it and the screenshot.
recorder = Recorder()
with SmtpServer(recorder) as server:
    lines, folder = run_lab("plain", smtp_options(server.port))
if sent_lines(lines) != ["sending: e-mail", "sent: e-mail yes"]:
    fail("plain", f"lab said {lines}")
if len(recorder.envelopes) != 1:
    fail("plain", f"{len(recorder.envelopes)} messages")
else:
    mail_from, recipients, content, _ = recorder.envelopes[0]
    message, archive = archive_of("plain", content)
    if message["Subject"] != "Erro no laboratorio" or recipients != ["suporte@farmacia.test"]:
        fail("plain", f"subject {message['Subject']!r} to {recipients}")
    if archive and sorted(archive.namelist()) != ["FaultraLab.qxf", "Minidump.dmp", "Screenshot.png"]:
        fail("plain", f"archive holds {archive.namelist()}")
    elif archive:
        check_log_copy("plain", archive.read("FaultraLab.qxf"), folder)
        check_screenshot("plain", archive.read("Screenshot.png"), folder)
        # The minidump sent is the one kept beside the log.
        kept_dumps = list(folder.glob("FaultraLab_*.dmp"))
        if len(kept_dumps) != 1 or archive.read("Minidump.dmp") != kept_dumps[0].read_bytes() or \
                not archive.read("Minidump.dmp").startswith(b"MDMP"):
            fail("plain", f"the minidump sent is not the one kept beside the log: {kept_dumps}")

# With AUTH LOGIN, the report in the message body and a ciphered archive,
# to two recipients: the archive carries no log copy then.
recorder = Recorder()
with SmtpServer(recorder, credentials=(USER, PASSWORD)) as server:
    lines, folder = run_lab("auth-body", smtp_options(
        server.port, f"SmtpLogin = {USER}", f"SmtpLoginPassword = {PASSWORD}", "ReportInMessageBody = true",
        f"ZipArchivePassword = {ZIP_PASSWORD}", "MailRecipients = a@farmacia.test; b@farmacia.test"))
if sorted(envelope[1][0] for envelope in recorder.envelopes) != ["a@farmacia.test", "b@farmacia.test"]:
    fail("auth-body", f"received for {[envelope[1] for envelope in recorder.envelopes]}")
for _, _, content, authenticated in recorder.envelopes:
    message, archive = archive_of("auth-body", content)
    body = message.get_payload()[0].get_payload(decode=True)
    log = (folder / "FaultraLab.qxf").read_bytes()
    if not authenticated or not body.startswith(b"Segue o relatorio.\r\n\r\n\r\n") or \
            log.rstrip(b"\r\n") not in body:
        fail("auth-body", "the body does not carry the report after the text, or no AUTH")
    if archive:
        if sorted(archive.namelist()) != ["Minidump.dmp", "Screenshot.png"]:
            fail("auth-body", f"archive holds {archive.namelist()}")
        try:
            archive.read("Screenshot.png")
            fail("auth-body", "the archive opens without its password")
        except RuntimeError:
            check_screenshot("auth-body", archive.read("Screenshot.png", pwd=ZIP_PASSWORD.encode()), folder)

# A server that refuses the recipient: each failed attempt reaches the
# lab's error event, which asks twice for another; the archive is kept
# beside the log and the log still has the report.
recorder = Recorder(refused=("suporte@farmacia.test",))
with SmtpServer(recorder) as server:
    lines, folder = run_lab("refused", smtp_options(server.port, "BehaviourFlags = KeepPackageOnSendFailure"),
                            "--send-retries", "2")
said = sent_lines(lines)
failed = [line for line in said if line.startswith("send failed: e-mail: [SMTP] ")]
if len(failed) != 3 or said[0] != "sending: e-mail" or said[-1] != "sent: e-mail no" or \
        "550 5.1.1 No such mailbox here" not in failed[0]:
    fail("refused", f"lab said {said}")
if recorder.asked != ["suporte@farmacia.test"] * 3 or recorder.envelopes:
    fail("refused", f"the server was asked {recorder.asked}")
kept = folder / "BugReport.zip"
if not kept.exists() or \
        sorted(zipfile.ZipFile(kept).namelist()) != ["FaultraLab.qxf", "Minidump.dmp", "Screenshot.png"]:
    fail("refused", "the archive was not kept beside the log")
if b"EAccessViolation" not in (folder / "FaultraLab.qxf").read_bytes():
    fail("refused", "the log lost the report")

# No server at all: the connection error is the warning, nothing is kept
# without the bit, and the log has the report.
lines, folder = run_lab("no-server", smtp_options(free_port()))
said = sent_lines(lines)
if len(said) != 3 or "Connection error" not in said[1] or said[2] != "sent: e-mail no":
    fail("no-server", f"lab said {said}")
if (folder / "BugReport.zip").exists() or b"EAccessViolation" not in (folder / "FaultraLab.qxf").read_bytes():
    fail("no-server", "an archive was kept, or the log lost the report")

# Server mode: each recipient's mail exchanger from the runtime's own MX
# query (dnsmasq answers for farmacia.test), on the port the lab was given;
# the configured server (a listener that must see no connection) is not used.
recorder = Recorder()
mx_port = free_port()
with Dnsmasq(), SmtpServer(recorder, port=mx_port), socket.socket() as configured:
    configured.bind(("127.0.0.3", 0))
    configured.listen(1)
    configured.setblocking(False)
    lines, folder = run_lab("server-mode", smtp_options(configured.getsockname()[1], "MailDelivery = 3",
                                                        "MailRecipients = ana@farmacia.test; bruno@farmacia.test",
                                                        "SmtpServer = 127.0.0.3"),
                            "--server-mode-port", str(mx_port))
    try:
        configured.accept()
        fail("server-mode", "the configured server was connected to")
    except BlockingIOError:
        pass
if sent_lines(lines) != ["sending: e-mail", "sent: e-mail yes"]:
    fail("server-mode", f"lab said {lines}")
if sorted(envelope[1][0] for envelope in recorder.envelopes) != ["ana@farmacia.test", "bruno@farmacia.test"]:
    fail("server-mode", f"received for {[envelope[1] for envelope in recorder.envelopes]}")
for _, _, content, _ in recorder.envelopes:
    _, archive = archive_of("server-mode", content)
    if archive and sorted(archive.namelist()) != ["FaultraLab.qxf", "Minidump.dmp", "Screenshot.png"]:
        fail("server-mode", f"archive holds {archive.namelist()}")
    elif archive:
        check_log_copy("server-mode", archive.read("FaultraLab.qxf"), folder)

# The temporary files are gone after every case.
users = Path(os.environ["WINEPREFIX"]) / "drive_c" / "users"
leftovers = [str(path) for name in ["BugReport.zip", "Screenshot.png", "FaultraLab.qxf", "Minidump.dmp"]
             for path in users.glob(f"*/**/Temp/{name}")]
if leftovers:
    fail("clean-up", f"left behind: {leftovers}")

if failures:
    print(f"lab-send-cases: {len(failures)} failure(s)")
    sys.exit(1)
print("lab-send-cases: all cases pass")
