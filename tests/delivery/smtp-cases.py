#!/usr/bin/python3
"""Sends reports with SmtpSend.exe to SMTP and DNS servers that each case
starts on loopback, and reads what they received with Python's email package.
Run inside in-loopback-namespace.sh: the DNS servers take port 53.
Usage: smtp-cases.py SMTPSEND_EXE SCRATCH_FOLDER"""
import base64
import email
import email.policy
import os
import random
import socket
import socketserver
import subprocess
import sys
import threading
import time
from pathlib import Path

from smtp_peers import Dnsmasq, Recorder, SmtpServer, free_port, windows_path

sender_exe, scratch = sys.argv[1], Path(sys.argv[2])
scratch.mkdir(parents=True, exist_ok=True)
failures = []
SENDER = '"Farmácia Central" <alertas@farmacia.test>'
USER, PASSWORD = "alertas", "s3nh@ Forte!"


def fail(case, message):
    failures.append(f"{case}: {message}")
    print(f"FAIL: {case}: {message}")


def send(timeout=60, **values):
    args = ["wine", sender_exe] + [f"{name}={value}" for name, value in values.items()]
    started = time.monotonic()
    run = subprocess.run(args, capture_output=True, timeout=timeout, stdin=subprocess.DEVNULL)
    lines = run.stdout.decode("cp1252").splitlines()
    warnings = [line[len("warning "):] for line in lines if line.startswith("warning ")]
    return "result 1" in lines, warnings, lines, time.monotonic() - started


DEFAULT_REPLIES = {verb: b"250 OK\r\n" for verb in ["HELO", "EHLO", "RSET", "MAIL", "RCPT", "QUIT"]}
DEFAULT_REPLIES["DATA"] = b"354 go ahead\r\n"


class ScriptedPeer:
    """A TCP peer that answers each command with the script's reply for its
    verb (the reply bytes as they are, or pieces sent apart; None closes the
    connection), else as a plain server without AUTH would."""

    def __init__(self, greeting, replies):
        self.greeting, self.replies = greeting, replies
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), self.handler())
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        self.received = []

    def handler(self):
        peer = self

        class Handler(socketserver.StreamRequestHandler):
            def reply(self, reply):
                for piece in reply if isinstance(reply, list) else [reply]:
                    self.wfile.write(piece)
                    self.wfile.flush()
                    time.sleep(0.2)

            def handle(self):
                self.reply(peer.greeting)
                while line := self.rfile.readline():
                    verb = line.split(b" ")[0].strip().upper().decode(errors="replace")
                    peer.received.append(line)
                    reply = peer.replies.get(verb, DEFAULT_REPLIES.get(verb, b"500 unknown command\r\n"))
                    if reply is None:
                        return
                    self.reply(reply)
                    if verb == "DATA":
                        while (data := self.rfile.readline()) and data != b".\r\n":
                            pass
                        self.reply(b"250 queued\r\n")

        return Handler

    def __enter__(self):
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()


# The files of a report: Base64 lines of exactly 80 and of 81 characters,
# a picture and a large archive.
random.seed(7)
files = {
    "exact-line.bin": bytes(random.randrange(256) for _ in range(60)),
    "one-more.bin": bytes(random.randrange(256) for _ in range(61)),
    "Screenshot.png": (Path(__file__).parent / "../report/check-screenshots.py").read_bytes()[:1000],
    "BugReport.zip": bytes(random.randrange(256) for _ in range(300_000)),
}
for name, data in files.items():
    (scratch / name).write_bytes(data)
attachments = "|".join(windows_path(scratch / name) for name in files)
body = "Relatório de erro.\r\n.\r\n.linha com ponto\r\nFim."
(scratch / "body.txt").write_bytes(body.encode("cp1252"))
common = dict(sender=SENDER, subject="Erro no Mendora:\r\nacesso violado", bodyFile=windows_path(scratch / "body.txt"),
              attachments=attachments, replyTimeoutMs=3000, messageIdDomain="relatorios.mendora.test")


def check_message(case, content, recipient):
    message = email.message_from_bytes(content, policy=email.policy.compat32)
    if b"\r\nFrom: " + SENDER.encode("cp1252") + b"\r\n" not in content:
        fail(case, "the From header is not the sender")
    expected = {
        "To": f"<{recipient}>",
        "Subject": "Erro no Mendora: acesso violado",
        "MIME-Version": "1.0",
    }
    for header, value in expected.items():
        if message[header] != value:
            fail(case, f"{header} is {message[header]!r}, not {value!r}")
    if not message["Message-ID"].endswith("@relatorios.mendora.test>"):
        fail(case, f"Message-ID {message['Message-ID']}")
    if not email.utils.parsedate_tz(message["Date"]):
        fail(case, f"Date {message['Date']!r} does not parse")
    parts = message.get_payload()
    text = parts[0].get_payload(decode=True).decode("cp1252")
    if text != body + "\r\n":
        fail(case, f"body {text!r}")
    got = {part.get_filename(): (part.get_content_type(), part.get_payload(decode=True)) for part in parts[1:]}
    for name, data in files.items():
        kind = "image/png" if name.endswith(".png") else "application/octet-stream"
        if got.get(name) != (kind, data):
            fail(case, f"attachment {name} is not the file sent as {kind}")
    # A full line ends with CR LF, the last partial one does not; then the
    # part's own CR LF and the next part's.
    raw = content.decode("latin-1")
    exact, one_more = (base64.b64encode(files[name]).decode() for name in ["exact-line.bin", "one-more.bin"])
    if "\r\n\r\n" + exact + "\r\n\r\n\r\n--" not in raw or \
            "\r\n\r\n" + one_more[:80] + "\r\n" + one_more[80:] + "\r\n\r\n--" not in raw:
        fail(case, "the Base64 lines are not cut at 80 characters")


def check_delivered(case, recorder, recipients, authenticated):
    got = sorted(rcpts[0] for _, rcpts, _, _ in recorder.envelopes)
    if got != sorted(recipients):
        fail(case, f"received for {got}, not {recipients}")
    for mail_from, rcpts, content, auth in recorder.envelopes:
        if mail_from != "alertas@farmacia.test":
            fail(case, f"envelope sender {mail_from}")
        if len(rcpts) != 1 or bool(auth) != authenticated:
            fail(case, f"recipients {rcpts}, authenticated {auth}")
        check_message(case, content, rcpts[0])


def expect(case, outcome, sent, warning_parts=()):
    ok, warnings, lines, _ = outcome
    if ok != sent:
        fail(case, f"result {ok}, output {lines}")
    for part in warning_parts:
        if not any(part in warning for warning in warnings):
            fail(case, f"no warning with {part!r}: {warnings}")
    if not warning_parts and warnings:
        fail(case, f"unexpected warnings {warnings}")


# Through a configured server, without and with AUTH LOGIN.
for case, auth, credentials in [("plain", False, {}), ("auth-login", True, dict(user=USER, password=PASSWORD))]:
    recorder = Recorder()
    with SmtpServer(recorder, credentials=(USER, PASSWORD) if auth else None) as server:
        outcome = send(host="127.0.0.1", port=server.port, recipients="ana@farmacia.test; bruno@farmacia.test",
                       **credentials, **common)
    expect(case, outcome, True)
    check_delivered(case, recorder, ["ana@farmacia.test", "bruno@farmacia.test"], auth)

# Wrong password: refused, nothing sent.
with SmtpServer(Recorder(), credentials=(USER, PASSWORD)) as server:
    expect("wrong-password", send(host="127.0.0.1", port=server.port, recipients="ana@farmacia.test", user=USER,
                                  password="errada", **common), False, ["[SMTP] ", "\\r\\nZXJyYWRh\\r\\n"])

# A refused recipient fails alone.
recorder = Recorder(refused=("x@farmacia.test",))
with SmtpServer(recorder) as server:
    outcome = send(host="127.0.0.1", port=server.port, recipients="x@farmacia.test,ana@farmacia.test", **common)
expect("refused-recipient", outcome, True, ["550 5.1.1 No such mailbox here"])
check_delivered("refused-recipient", recorder, ["ana@farmacia.test"], False)

# Replies of several lines arriving in pieces, and one of 100 KB.
long_reply = b"".join(b"250-%05d %s\r\n" % (i, b"x" * 90) for i in range(1000)) + b"250 OK\r\n"
for case, greeting, replies in [
    ("multi-line", [b"220-mail.farmacia.test\r\n220-", b"ainda\r\n", b"220 pronto\r\n"],
     {"HELO": [b"250-ola\r\n", b"250 ok\r\n"], "DATA": [b"354 ", b"manda\r\n"]}),
    ("100-KB-reply", b"220 ok\r\n", {"HELO": long_reply}),
    # AUTH LOGIN to a server that does not know it: refused, the credentials
    # are unknown commands, and the mail is still taken.
    ("auth-not-offered", b"220 ok\r\n", {"AUTH": b"502 5.5.1 Command not implemented\r\n"}),
]:
    credentials = dict(user=USER, password=PASSWORD) if case == "auth-not-offered" else {}
    with ScriptedPeer(greeting, replies) as peer:
        expect(case, send(host="127.0.0.1", port=peer.port, recipients="ana@farmacia.test", **credentials, **common),
               True)
    if not any(line.startswith(b"RCPT TO:<ana@farmacia.test>") for line in peer.received):
        fail(case, f"the peer received {peer.received[:6]}")

# Failures end with their text, in bounded time.
with ScriptedPeer(b"220 ok\r\n", {"MAIL": None}) as peer:
    outcome = send(host="127.0.0.1", port=peer.port, recipients="ana@farmacia.test", **common)
expect("closed-mid-conversation", outcome, False, ["Socket timeout.", "MAIL FROM:<alertas@farmacia.test>"])
with ScriptedPeer(b"554 no service\r\n", {}) as peer:
    expect("refused-greeting", send(host="127.0.0.1", port=peer.port, recipients="ana@farmacia.test", **common),
           False, ["554 no service"])
expect("no-server", send(host="127.0.0.1", port=free_port(), recipients="ana@farmacia.test", **common), False,
       ["[SMTP] Connection error: \""])


class BrokenDns:
    """A DNS peer on 127.0.0.1:53 whose replies are malformed, a different way each time."""
    header = b"AA\x81\x80\x00\x01\x00\x01\x00\x00\x00\x00"
    question = b"\x08farmacia\x04test\x00\x00\x0f\x00\x01"
    replies = [
        header + b"\x08farmacia\x04te",                                   # cut inside the question
        header + question + b"\xc0\x0c\x00\x0f\x00\x01\x00\x00\x0e\x10",  # cut inside the answer
        header + question + b"\xc0\x0c\x00\x0f\x00\x01\x00\x00\x0e\x10\x00\x08\x00\x0a\xc0\x2a\xc0\x28",  # pointer loop
        header + question + b"\xc0\x0c\x00\x0f\x00\x01\x00\x00\x0e\x10\x00\x08\x00\x0a\x3f\x6d\x78",  # label past the end
        header[:6] + b"\x00\x00" + header[8:] + question + b"\x00" * 20,  # no answer
        b"\xff" * 3,
    ]

    def __enter__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 53))
        self.count = 0
        threading.Thread(target=self.serve, daemon=True).start()
        return self

    def serve(self):
        while True:
            try:
                query, peer = self.socket.recvfrom(512)
            except OSError:
                return
            self.queries = getattr(self, "queries", []) + [query]
            self.socket.sendto(self.replies[self.count % len(self.replies)], peer)
            self.count += 1

    def __exit__(self, *exc):
        self.socket.close()


# Server mode: the mail exchanger from our own MX query, the configured server
# and credentials not used (a listener stands in for the configured server and
# must see no connection).
recorder = Recorder()
mx_port = free_port()
with Dnsmasq(), SmtpServer(recorder, port=mx_port), socket.socket() as configured:
    configured.bind(("127.0.0.3", 0))
    configured.listen(1)
    configured.setblocking(False)
    outcome = send(serverMode=1, host="127.0.0.3", port=configured.getsockname()[1], user=USER, password=PASSWORD,
                   serverModePort=mx_port, publicDnsServer="127.0.0.2",
                   recipients="ana@farmacia.test;bruno@farmacia.test", **common)
    expect("server-mode", outcome, True)
    try:
        configured.accept()
        fail("server-mode", "the configured server was connected to")
    except BlockingIOError:
        pass
    check_delivered("server-mode", recorder, ["ana@farmacia.test", "bruno@farmacia.test"], False)
    # A domain without an MX record.
    outcome = send(serverMode=1, serverModePort=mx_port, publicDnsServer="127.0.0.2", recipients="ana@semmx.test",
                   **common)
    expect("missing-mx", outcome, False, ['[SMTP] Cannot resolve the "semmx.test" MX record.'])

# Malformed replies from every server: no host, no crash, in bounded time.
with BrokenDns() as dns:
    outcome = send(serverMode=1, serverModePort=mx_port, publicDnsServer="127.0.0.1", recipients="ana@farmacia.test",
                   **common)
expect("malformed-dns", outcome, False, ['[SMTP] Cannot resolve the "farmacia.test" MX record.'])
wanted_query = b"AA\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00" + BrokenDns.question
if dns.count < len(BrokenDns.replies) or any(query != wanted_query for query in dns.queries):
    fail("malformed-dns", f"{dns.count} queries, the first {dns.queries[:1]}")

print("smtp-cases:", "FAILED" if failures else "all cases pass")
sys.exit(1 if failures else 0)
