#!/usr/bin/python3
"""The CGI crash lab behind a real web server: lighttpd on 127.0.0.1 runs
FaultraLabCgi.exe under Wine for every request (cgi.assign maps ".exe" to a
wrapper that starts Wine with this run's prefix). A request that faults is
answered with the runtime's error page through the server and its report
lands in the lab's log; a run as the server runs it uploads its report to
peer.cgi with the page the lab wrote before attached. The WinCGI build is run as the server
would run it: a settings file, a content file and an output file.
Run inside in-loopback-namespace.sh.
Usage: cgi-lab-cases.py FAULTRALABCGI_EXE FAULTRALABWINCGI_EXE SCRATCH_FOLDER"""
import io
import json
import os
import re
import shutil
import subprocess
import sys
import urllib.error
import urllib.request
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "delivery" / "web"))
from peers import Cases, free_port, multipart_parts, wait_for_port, windows_path  # noqa: E402

cgi_exe, wincgi_exe = Path(sys.argv[1]), Path(sys.argv[2])
cases = Cases(sys.argv[3])
scratch, check = cases.folder, cases.check
IDENTIFIER = re.compile(rb"<!-- FaultraLog ID: [0-9A-F]{8} -->")
BUTTON = b'<br><input type=button value="Ok" OnClick="history.go(-1)"'


def start_lighttpd():
    root, store = scratch / "docroot", scratch / "received"
    root.mkdir()
    store.mkdir()
    shutil.copy(cgi_exe, root)
    shutil.copy(Path(__file__).resolve().parent.parent / "delivery" / "web" / "peer.cgi", root)
    port = free_port()
    (scratch / "cgi.options").write_text(
        f"WebDelivery = 1\nWebAddress = 127.0.0.1/peer.cgi\nWebServerPort = {port}\n", encoding="utf-8")
    # lighttpd hands a CGI only the request's variables: Wine's own come from here.
    wine_environment = "".join(f"export {name}='{os.environ[name]}'\n" for name in
                               ("PATH", "HOME", "WINEPREFIX", "WINEARCH", "WINEDEBUG", "WINEDLLOVERRIDES", "TMPDIR")
                               if name in os.environ)
    wrapper = scratch / "wine-cgi.sh"
    wrapper.write_text(f"#!/bin/sh\n{wine_environment}exec wine \"$1\" --options '{windows_path(scratch / 'cgi.options')}'\n")
    wrapper.chmod(0o755)
    config = scratch / "lighttpd.conf"
    config.write_text(f'''
server.document-root = "{root}"
server.bind = "127.0.0.1"
server.port = {port}
server.errorlog = "{scratch}/lighttpd-error.log"
server.breakagelog = "{scratch}/cgi-errors.log"
server.modules = ("mod_setenv", "mod_cgi")
setenv.add-environment = ("PEER_STORE" => "{store}")
cgi.assign = (".exe" => "{wrapper}", ".cgi" => "/usr/bin/python3")
''')
    process = subprocess.Popen(["lighttpd", "-D", "-f", str(config)])
    wait_for_port(port)
    return process, port, root, store


def get(port, query):
    """Status, headers and body of a GET of the lab with `query`."""
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/FaultraLabCgi.exe?{query}", timeout=180) as answer:
            return answer.status, answer.headers, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers, error.read()


def uploads(store):
    """The report archives peer.cgi received, oldest first."""
    archives = []
    for body in sorted(store.glob("*.body")):
        request = json.loads(body.with_suffix(".json").read_text())
        request["body"] = body.read_bytes()
        archives += [zipfile.ZipFile(io.BytesIO(data)) for _, filename, data in multipart_parts(request)
                     if filename == "BugReport.zip"]
    return archives


server, port, root, store = start_lighttpd()
try:
    # A request without a kind: the lab's own page, as it wrote it.
    status, headers, own_page = get(port, "loja=12")
    check("own page", status == 200 and b'FaultraLabCgi got the query "loja=12"' in own_page and
          not IDENTIFIER.search(own_page), (status, own_page[:300]))

    # A faulting request: the runtime's page through the server.
    status, headers, page = get(port, "kind=read-av")
    check("error page status", status == 200, status)
    check("error page type", headers.get("Content-Type") == "text/html", dict(headers))
    check("error page identifier", len(IDENTIFIER.findall(page)) == 1, page[-200:])
    check("error page body", b"Access violation" in page and page.count(BUTTON) == 1 and b"<title>" in page,
          page[:400])
    log = root / "FaultraLabCgi.qxf"
    report = log.read_bytes() if log.exists() else b""
    check("report in the log", b"EAccessViolation" in report, report[:200])

    # The message of the exception is text on the page.
    status, headers, page = get(port, "kind=convert-error")
    check("escaped message", status == 200 and b"&#039;12a&#039; is not a valid integer value" in page and
          IDENTIFIER.search(page), page[:400])
    # The report's archive carries the last page the lab wrote, not the
    # runtime's own. lighttpd ends a CGI once the response it announced is
    # complete, so the lab that sends is run as the server runs it, outside it.
    run = subprocess.run(["wine", str(root / cgi_exe.name), "--options", windows_path(scratch / "cgi.options")],
                         capture_output=True, timeout=180, stdin=subprocess.DEVNULL, cwd=root,
                         env=dict(os.environ, REQUEST_METHOD="GET", QUERY_STRING="kind=write-av"))
    check("direct error page", run.stdout.startswith(b"Status: 200 Error\r\n") and IDENTIFIER.search(run.stdout),
          run.stdout[:200])
    archives = uploads(store)
    check("one upload", len(archives) == 1, len(archives))
    if archives:
        names = archives[0].namelist()
        check("last page attached", "LastHTMLPage.html" in names and
              archives[0].read("LastHTMLPage.html") == own_page, names)
finally:
    server.terminate()
    server.wait()

# WinCGI: the windowed build, its request in a settings file, its answer in
# the output file.
folder = scratch / "wincgi"
folder.mkdir()
shutil.copy(wincgi_exe, folder)
for query, case in (("kind=divide-by-zero", "wincgi error page"), ("caixa=3", "wincgi own page")):
    settings, content, output = folder / "request.ini", folder / "content.txt", folder / "output.txt"
    settings.write_text(f"[CGI]\r\nRequest Method=GET\r\nQuery String={query}\r\n[System]\r\n"
                        f"Output File={windows_path(output)}\r\n")
    content.write_text("")
    output.write_text("")
    run = subprocess.run(["wine", str(folder / wincgi_exe.name), windows_path(settings), windows_path(content)],
                         capture_output=True, timeout=180, stdin=subprocess.DEVNULL, cwd=folder)
    answer = output.read_bytes()
    if case == "wincgi error page":
        check(case, answer.startswith(b"Status: 200 Error\r\nContent-Type: text/html\r\nContent-Length: ") and
              IDENTIFIER.search(answer) and b"Division by zero" in answer, (run.returncode, answer[:300]))
        head, _, body = answer.partition(b"\r\nContent:\r\n\r\n")
        check("wincgi length", int(re.search(rb"Content-Length: (\d+)", head).group(1)) == len(body),
              head)
    else:
        check(case, run.returncode == 0 and b'FaultraLabCgi got the query "caixa=3"' in answer, answer[:300])
cases.finish()
