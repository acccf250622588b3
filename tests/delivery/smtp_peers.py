"""SMTP peers of the delivery tests, on 127.0.0.1: aiosmtpd recording what
it receives, and dnsmasq answering MX for farmacia.test."""
import socket
import subprocess
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


class Recorder:
    """Records each message accepted; refuses the recipients named, and
    counts every recipient asked for."""

    def __init__(self, refused=()):
        self.envelopes = []
        self.refused = refused
        self.asked = []

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        self.asked.append(address)
        if address in self.refused:
            return "550 5.1.1 No such mailbox here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.envelopes.append((envelope.mail_from, list(envelope.rcpt_tos), envelope.original_content,
                               session.authenticated))
        return "250 Message accepted"


class SmtpServer:
    """aiosmtpd on 127.0.0.1: with AUTH LOGIN required for the credentials
    (user, password) given, or without AUTH at all."""

    def __init__(self, recorder, port=None, credentials=None):
        options = {}
        if credentials:
            user, password = (part.encode() for part in credentials)

            def authenticator(server, session, envelope, mechanism, auth_data):
                return AuthResult(success=mechanism == "LOGIN" and auth_data.login == user
                                  and auth_data.password == password)

            options = dict(authenticator=authenticator, auth_required=True, auth_require_tls=False)
        self.port = port or free_port()
        self.controller = Controller(recorder, hostname="127.0.0.1", port=self.port, **options)

    def __enter__(self):
        self.controller.start()
        return self

    def __exit__(self, *exc):
        self.controller.stop()


class Dnsmasq:
    """A real DNS server on 127.0.0.1:53 answering MX for farmacia.test."""

    def __enter__(self):
        self.process = subprocess.Popen(
            ["dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null", "--port=53", "--listen-address=127.0.0.1",
             "--bind-interfaces", "--no-resolv", "--no-hosts", "--pid-file=", "--user=root",
             "--mx-host=farmacia.test,mx.farmacia.test,10", "--address=/mx.farmacia.test/127.0.0.1",
             "--local=/test/"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        for _ in range(100):
            if subprocess.run(["ss", "-lunH", "sport = :53"], capture_output=True).stdout:
                return self
            time.sleep(0.05)
        raise RuntimeError("dnsmasq did not start: " + self.process.stderr.read().decode())

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()
