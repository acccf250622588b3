#!/usr/bin/python3
"""The crash lab sends its reports through the web channels: each case
copies the lab into a folder of its own, gives it an options file, custom
web fields and a fault, and judges what lighttpd, pyftpdlib or a tracker
stand-in received, what the lab announced and what its log kept.
Run inside in-loopback-namespace.sh.
Usage: lab-web-cases.py FAULTRALAB_EXE SCRATCH_FOLDER"""
import io
import os
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

from peers import WEB_PASSWORD, WEB_USER, Cases, FtpServer, Lighttpd, free_port, make_certificate, \
    multipart_parts, windows_path
from trackers import Mantis

lab_exe = Path(sys.argv[1])
cases = Cases(sys.argv[2])
scratch, check = cases.folder, cases.check
FIELDS = ["Loja=12", "Cliente=Farmacia Central"]


class LabRun:
    def __init__(self, case, options, *arguments):
        self.folder = scratch / case
        self.folder.mkdir()
        shutil.copy(lab_exe, self.folder)
        (self.folder / "web.options").write_text("\n".join(["SendFlags = 0", *options]) + "\n", encoding="utf-8")
        run = subprocess.run(["wine", str(self.folder / lab_exe.name), "read-av", "--options",
                              windows_path(self.folder / "web.options"), *arguments],
                             capture_output=True, timeout=180, stdin=subprocess.DEVNULL, cwd=self.folder,
                             env=dict(os.environ, WINEDEBUG="-all"))
        self.lines = run.stdout.decode("cp1252").splitlines()
        self.said = [line for line in self.lines if line.startswith(("sending:", "sent:", "send failed:"))]
        log = self.folder / "FaultraLab.qxf"
        self.log = log.read_bytes() if log.exists() else b""

    def sent(self):
        return self.said == ["sending: web", "sent: web yes"]

    def logged(self):
        return b"EAccessViolation" in self.log

    def is_report(self, archive_bytes):
        """The archive holds the report as the log has it, and nothing else."""
        archive = zipfile.ZipFile(io.BytesIO(archive_bytes))
        if archive.namelist() != ["FaultraLab.qxf"]:
            return False
        return archive.read("FaultraLab.qxf").rstrip(b"\r\n") == self.log.rstrip(b"\r\n")

    def bug_id(self):
        found = re.search(rb"2\.7 ID\s*: ([0-9A-F]{4})", self.log)
        return found.group(1).decode() if found else None

    def __repr__(self):
        return repr(self.lines[-8:])


def web_fields(*fields):
    return [argument for field in fields for argument in ("--web-field", field)]


def upload_options(channel, port, path, *more):
    return [f"WebDelivery = {channel}", f"WebAddress = 127.0.0.1/{path}", f"WebServerPort = {port}", *more]


certificate = make_certificate(scratch / "certificate")
with Lighttpd(scratch, certificate) as server:
    # HTTP: one multipart post of the lab's fields and the report archive.
    run = LabRun("http", upload_options(1, server.port, "web/peer.cgi"), *web_fields(*FIELDS))
    received = server.received()
    check("http sent", run.sent() and len(received) == 1, (run, len(received)))
    if received:
        parts = multipart_parts(received[0])
        check("http fields in order", [(name, value) for name, _, value in parts[:2]] ==
              [("Loja", b"12"), ("Cliente", b"Farmacia Central")], parts[:2])
        check("http archive", [(name, filename) for name, filename, _ in parts[2:]] ==
              [("qx_upload_file_0", "BugReport.zip")] and run.is_report(parts[2][2]), parts[2:])

    # HTTPS into the folder that asks for the web login.
    run = LabRun("https", upload_options(2, server.https_port, "private/peer.cgi", f"WebLogin = {WEB_USER}",
                                         f"WebLoginPassword = {WEB_PASSWORD}"))
    received = server.received()
    check("https sent", run.sent() and len(received) == 1, (run, len(received)))
    if received:
        parts = multipart_parts(received[0])
        check("https archive alone", len(parts) == 1 and run.is_report(parts[0][2]), parts)

    # Without the login the server refuses: the warning names the status,
    # the error event hears each attempt, the log keeps the report.
    run = LabRun("http-refused", upload_options(1, server.port, "private/peer.cgi"), "--send-retries", "1")
    check("http refused", run.said == ["sending: web"] + ["send failed: web: HTTP error code: 401 (Unauthorized)"] * 2 +
          ["sent: web no"] and run.logged() and not server.received(), run)

# FTP: the archive lands in the user's folder; the fields go nowhere.
with FtpServer(scratch) as ftp:
    run = LabRun("ftp", upload_options(3, ftp.port, "relatorios", f"WebLogin = {ftp.USER}",
                                       f"WebLoginPassword = {ftp.PASSWORD}"), *web_fields(*FIELDS))
    stored = ftp.home / "relatorios" / "BugReport.zip"
    check("ftp stored", run.sent() and stored.exists() and run.is_report(stored.read_bytes()), run)
    run = LabRun("ftp-no-folder", upload_options(3, ftp.port, "nao-existe", f"WebLogin = {ftp.USER}",
                                                 f"WebLoginPassword = {ftp.PASSWORD}"))
    check("ftp missing folder", len(run.said) == 3 and run.said[1].startswith("send failed: web: FTP error code: ")
          and run.said[2] == "sent: web no" and run.logged(), run)

# No server listening: a failure with its warning, never a success.
run = LabRun("http-no-server", upload_options(1, free_port(), "web/peer.cgi"))
check("no server", len(run.said) == 3 and run.said[1].startswith("send failed: web: HTTP error code: ") and
      run.said[2] == "sent: web no" and run.logged(), run)

# A tracker: the first fault files a bug with the archive and the fields;
# the same fault in another lab (a log of its own, so not a duplicate there)
# counts one more occurrence in that bug's title.
with Mantis({"Mendora": ["Geral"]}) as tracker:
    options = ["WebDelivery = 6", f"WebAddress = {tracker.address}", f"WebServerPort = {tracker.port}",
               f"TrackerLogin = {tracker.USER}", f"TrackerLoginPassword = {tracker.PASSWORD}",
               "TrackerProjectName = Mendora", "TrackerCategoryName = Geral"]
    first = LabRun("mantis-first", options, *web_fields(*FIELDS))
    bugs = list(tracker.bugs.values())
    title = re.compile(r"\[v[0-9.]* - (\d)\]: EAccessViolation \(" + str(first.bug_id()) + r"\)")
    check("mantis files a bug", first.sent() and len(bugs) == 1 and title.fullmatch(bugs[0].title) and
          title.fullmatch(bugs[0].title).group(1) == "1", (first, [bug.title for bug in bugs]))
    if bugs:
        check("mantis archive", len(bugs[0].attachments) == 1 and bugs[0].attachments[0][0] == "BugReport.zip" and
              first.is_report(bugs[0].attachments[0][1]), [name for name, _ in bugs[0].attachments])
        check("mantis fields", all(r.form.get("Loja") == ["12"] for r in tracker.requests if r.method == "POST"),
              [r.form for r in tracker.requests if r.method == "POST"][:2])
    again = LabRun("mantis-again", options)
    bugs = list(tracker.bugs.values())
    check("mantis counts the same fault", again.sent() and again.bug_id() == first.bug_id() and len(bugs) == 1 and
          title.fullmatch(bugs[0].title) and title.fullmatch(bugs[0].title).group(1) == "2" and
          len(bugs[0].attachments) == 1, (again, [bug.title for bug in bugs]))

# The temporary files are gone after every case.
users = Path(os.environ["WINEPREFIX"]) / "drive_c" / "users"
leftovers = [str(path) for name in ["BugReport.zip", "FaultraLab.qxf"] for path in users.glob(f"*/**/Temp/{name}")]
check("clean-up", not leftovers, leftovers)
cases.finish()
