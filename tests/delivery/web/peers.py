"""Servers on 127.0.0.1 for the web cases, each a real program or library:
lighttpd (HTTP and HTTPS, the peer.cgi CGI, Basic authorisation on
/private/), tinyproxy (a forwarding proxy with Basic authorisation),
pyftpdlib (FTP with a user and a folder) and raw TCP peers that misbehave.
Everything is started inside in-loopback-namespace.sh."""
import email
import email.policy
import json
import shutil
import socket
import socketserver
import subprocess
import sys
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
WEB_USER, WEB_PASSWORD = "farmacia", "s3nha Forte"
PROXY_USER, PROXY_PASSWORD = "filial", "proxy42"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_port(port, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"nothing listens on port {port}")


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def make_certificate(folder):
    """A CA and a certificate for 127.0.0.1 signed by it; the CA becomes the
    system's only trusted root in this mount namespace, where Wine reads it."""
    folder.mkdir(parents=True, exist_ok=True)
    run = lambda *args: subprocess.run(args, check=True, capture_output=True, cwd=folder)
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Teste Farmacia CA",
        "-keyout", "ca.key", "-out", "ca.pem")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key",
        "-out", "server.csr")
    (folder / "san.cnf").write_text("subjectAltName=IP:127.0.0.1\n")
    run("openssl", "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-days", "2", "-extfile", "san.cnf", "-out", "server.pem")
    (folder / "server-with-key.pem").write_bytes((folder / "server.pem").read_bytes() +
                                                 (folder / "server.key").read_bytes())
    bundle = Path("/etc/ssl/certs/ca-certificates.crt")
    subprocess.run(["mount", "--bind", str(folder / "ca.pem"), str(bundle)], check=True)
    return folder / "server-with-key.pem"


class Lighttpd:
    """lighttpd serving peer.cgi under /web/ and, with Basic authorisation,
    under /private/; plain HTTP on one port and HTTPS on another."""

    def __init__(self, scratch, certificate):
        self.root, self.store = scratch / "docroot", scratch / "received"
        for folder in (self.root / "web", self.root / "private"):
            folder.mkdir(parents=True, exist_ok=True)
            shutil.copy(HERE / "peer.cgi", folder / "peer.cgi")
        self.store.mkdir(parents=True, exist_ok=True)
        self.port, self.https_port = free_port(), free_port()
        (scratch / "users").write_text(f"{WEB_USER}:{WEB_PASSWORD}\n")
        self.config = scratch / "lighttpd.conf"
        self.config.write_text(f'''
server.document-root = "{self.root}"
server.bind = "127.0.0.1"
server.port = {self.port}
server.errorlog = "{scratch}/lighttpd-error.log"
server.modules = ("mod_setenv", "mod_auth", "mod_authn_file", "mod_cgi", "mod_openssl")
server.breakagelog = "{scratch}/cgi-errors.log"
setenv.add-environment = ("PEER_STORE" => "{self.store}")
cgi.assign = (".cgi" => "/usr/bin/python3")
auth.backend = "plain"
auth.backend.plain.userfile = "{scratch}/users"
auth.require = ("/private/" => ("method" => "basic", "realm" => "Farmacia", "require" => "valid-user"))
$SERVER["socket"] == "127.0.0.1:{self.https_port}" {{
  ssl.engine = "enable"
  ssl.pemfile = "{certificate}"
}}
''')

    def __enter__(self):
        self.process = subprocess.Popen(["lighttpd", "-D", "-f", str(self.config)])
        wait_for_port(self.port)
        wait_for_port(self.https_port)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()

    def received(self):
        """The requests stored so far, oldest first, and forgets them."""
        requests = []
        for meta in sorted(self.store.glob("*.json")):
            request = json.loads(meta.read_text())
            request["body"] = meta.with_suffix(".body").read_bytes()
            requests.append(request)
            meta.with_suffix(".body").unlink()
            meta.unlink()
        return requests


def multipart_parts(request):
    """(name, filename or None, bytes) of each part, as Python's email parser reads the body."""
    message = email.message_from_bytes(
        b"Content-Type: " + request["headers"]["content-type"].encode() + b"\r\n\r\n" + request["body"],
        policy=email.policy.compat32)
    if not message.is_multipart():
        raise ValueError(f"not a multipart body: {request['body'][:200]!r}")
    return [(part.get_param("name", header="content-disposition"), part.get_filename(),
             part.get_payload(decode=True)) for part in message.get_payload()]


class Tinyproxy:
    """tinyproxy on loopback, asking for Basic authorisation."""

    def __init__(self, scratch, connect_ports, port=None):
        self.port = port or free_port()
        self.config = scratch / f"tinyproxy-{self.port}.conf"
        self.config.write_text(f"Port {self.port}\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\n"
                               f"BasicAuth {PROXY_USER} {PROXY_PASSWORD}\nLogLevel Info\n"
                               f"LogFile \"{scratch}/tinyproxy-{self.port}.log\"\n" +
                               "".join(f"ConnectPort {p}\n" for p in connect_ports))

    def __enter__(self):
        self.process = subprocess.Popen(["tinyproxy", "-d", "-c", str(self.config)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for_port(self.port)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


class FtpServer:
    """pyftpdlib with one user whose home holds the folder "relatorios"."""
    USER, PASSWORD = "envio", "ftp Senha"

    def __init__(self, scratch):
        from pyftpdlib.authorizers import DummyAuthorizer
        from pyftpdlib.handlers import FTPHandler
        from pyftpdlib.servers import ThreadedFTPServer
        self.home = scratch / "ftp-home"
        (self.home / "relatorios").mkdir(parents=True, exist_ok=True)
        authorizer = DummyAuthorizer()
        authorizer.add_user(self.USER, self.PASSWORD, str(self.home), perm="elradfmw")
        handler = type("Handler", (FTPHandler,), {"authorizer": authorizer, "passive_ports": range(40000, 40100)})
        self.port = free_port()
        self.server = ThreadedFTPServer(("127.0.0.1", self.port), handler)

    def __enter__(self):
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.server.close_all()


class ServedInThread:
    """A socketserver (`self.server`) serving on a thread of its own while in a with block."""

    def __enter__(self):
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()


class Cases:
    """The failures of a run of cases, printed as they happen; `folder` is
    made empty for the run."""

    def __init__(self, folder):
        self.folder = Path(folder).resolve()
        shutil.rmtree(self.folder, ignore_errors=True)
        self.folder.mkdir(parents=True)
        self.failures = []

    def check(self, case, condition, detail=""):
        if not condition:
            self.failures.append(f"{case}: {detail}")
            print(f"FAIL: {case}: {detail}")

    def finish(self):
        print(f"{len(self.failures)} failure(s)")
        sys.exit(1 if self.failures else 0)


class RawPeer(ServedInThread):
    """A TCP peer that reads a request's head (and `read_body` bytes of its
    body, or all of it), then sends `reply` and closes."""

    def __init__(self, reply, read_body=None):
        peer = self

        class Handler(socketserver.BaseRequestHandler):
            def handle(self):
                data = b""
                while b"\r\n\r\n" not in data and (chunk := self.request.recv(65536)):
                    data += chunk
                head, _, body = data.partition(b"\r\n\r\n")
                length = next((int(line.split(b":")[1]) for line in head.split(b"\r\n")
                               if line.lower().startswith(b"content-length:")), 0)
                wanted = length if read_body is None else min(read_body, length)
                while len(body) < wanted and (chunk := self.request.recv(65536)):
                    body += chunk
                peer.requests.append(head)
                if reply:
                    self.request.sendall(reply)

        self.requests = []
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]

