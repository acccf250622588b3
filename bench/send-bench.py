#!/usr/bin/python3
"""Sending benchmark, not a test: the crash lab sends a report archive of
about 1 MB to aiosmtpd on loopback, against the same message bytes sent by
Python's smtplib; five rounds each, alternating. The server times both
alike, from MAIL FROM to the acceptance of the message. Prints the medians, the
ratio (goal: at most 3, Wine's sockets included) and the time from the
fault to the server's acceptance; exit status 1 when the goal is missed.
Run inside tests/delivery/in-loopback-namespace.sh (scripts/bench-send.sh).
Usage: send-bench.py FAULTRALAB_EXE SCRATCH_FOLDER"""
import os
import shutil
import smtplib
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "delivery"))
from smtp_peers import SmtpServer, windows_path  # noqa: E402

ROUNDS = 5
PAYLOAD_BYTES = 1024 * 1024
GOAL = 3.0


class TimingRecorder:
    """Keeps each message and how long its transaction took, MAIL FROM to
    acceptance."""

    def __init__(self):
        self.started = None
        self.accepted = []  # (seconds since MAIL FROM, acceptance time, content)
        self.arrived = threading.Event()

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        self.started = time.monotonic()
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        now = time.monotonic()
        self.accepted.append((now - self.started, now, envelope.original_content))
        self.arrived.set()
        return "250 Message accepted"


def lab_round(lab, folder, options, recorder):
    """One fault of the lab: the seconds of its transaction and from the
    fault (its "report:" line) to the acceptance."""
    recorder.arrived.clear()
    process = subprocess.Popen(["wine", str(lab), "read-av", "--options", windows_path(options)],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                               cwd=folder)
    fault = None
    for raw in process.stdout:
        if raw.startswith(b"report: ") and fault is None:
            fault = time.monotonic()
    process.wait(timeout=180)
    if not recorder.arrived.wait(timeout=60) or fault is None:
        sys.exit("the lab's message never arrived")
    conversation, accepted, content = recorder.accepted[-1]
    return conversation, accepted - fault, content


def smtplib_round(port, content, recorder):
    recorder.arrived.clear()
    with smtplib.SMTP("127.0.0.1", port) as client:
        client.sendmail("lab@farmacia.test", ["suporte@farmacia.test"], content)
    recorder.arrived.wait(timeout=60)
    return recorder.accepted[-1][0]


def main():
    lab_exe, scratch = Path(sys.argv[1]), Path(sys.argv[2])
    shutil.rmtree(scratch, ignore_errors=True)
    scratch.mkdir(parents=True)
    shutil.copy(lab_exe, scratch)
    lab = scratch / lab_exe.name
    payload = scratch / "payload.bin"
    payload.write_bytes(os.urandom(PAYLOAD_BYTES))  # random: the archive stays about 1 MB
    recorder = TimingRecorder()
    with SmtpServer(recorder) as server:
        options = scratch / "send.options"
        options.write_text("\n".join([
            "MailDelivery = 2", "SmtpServer = 127.0.0.1", f"SmtpServerPort = {server.port}",
            "MailRecipients = suporte@farmacia.test", "SenderAddress = lab@farmacia.test",
            "SendFlags = AttachMinidump", "ExtraAttachments = " + windows_path(payload)]) + "\n",
            encoding="utf-8")
        lab_times, fault_times, client_times = [], [], []
        content = None
        for _ in range(ROUNDS):
            (scratch / "FaultraLab.qxf").unlink(missing_ok=True)  # a repeat would not be sent
            conversation, from_fault, content = lab_round(lab, scratch, options, recorder)
            lab_times.append(conversation)
            fault_times.append(from_fault)
            client_times.append(smtplib_round(server.port, content, recorder))
    lab_median, client_median = statistics.median(lab_times), statistics.median(client_times)
    ratio = lab_median / client_median
    print(f"message of {len(content):,} bytes, {ROUNDS} rounds each")
    print(f"crash lab:  {lab_median * 1000:8.1f} ms from MAIL FROM to acceptance (median)")
    print(f"smtplib:    {client_median * 1000:8.1f} ms from MAIL FROM to acceptance (median)")
    print(f"ratio:      {ratio:8.2f} (goal: at most {GOAL})")
    print(f"from the fault to the server's acceptance: {statistics.median(fault_times) * 1000:.1f} ms (median)")
    return 0 if ratio <= GOAL else 1


if __name__ == "__main__":
    sys.exit(main())
