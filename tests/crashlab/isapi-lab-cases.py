#!/usr/bin/python3
"""The crash lab as a server extension library, driven by IsapiHost.exe, which
stands for the web server that loads such libraries (none runs here). The
host starts the library, hands it a plain request, then two that raise, and
stops it. A raising request is answered with the runtime's error page through
the host's own write routine, its report lands in the library's log with the
raising routine's unit and line, and the report uploaded to peer.cgi (lighttpd
on 127.0.0.1) carries the page the library wrote before, never the runtime's.
Run inside in-loopback-namespace.sh.
Usage: isapi-lab-cases.py FAULTRALABISAPI_DLL ISAPIHOST_EXE SCRATCH_FOLDER"""
import io
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "delivery" / "web"))
from peers import Cases, Lighttpd, make_certificate, multipart_parts, windows_path  # noqa: E402

library, host = Path(sys.argv[1]), Path(sys.argv[2])
cases = Cases(sys.argv[3])
scratch, check = cases.folder, cases.check
IDENTIFIER = re.compile(rb"<!-- FaultraLog ID: [0-9A-F]{8} -->")
BUTTON = b'<br><input type=button value="Ok" OnClick="history.go(-1)"'
HSE_STATUS_SUCCESS, HSE_STATUS_ERROR = 1, 4
RECORD = re.compile(rb"request: (?P<query>[^\r]*)\r\nreturned: (?P<returned>\d+)\r\nstatus code: (?P<code>\d+)\r\n"
                    rb"status: (?P<status>[^\r]*)\r\nwrites: (?P<writes>\d+)\r\nheader: (?P<header_size>\d+)\r\n")


def responses(output):
    """What the library sent for each request, as IsapiHost wrote it down."""
    answers, position = {}, 0
    while match := RECORD.match(output, position):
        position = match.end()
        header = output[position:position + int(match["header_size"])]
        position += len(header) + 2
        size = re.match(rb"body: (\d+)\r\n", output[position:])
        position += size.end()
        body = output[position:position + int(size[1])]
        position += len(body) + 2
        answers[match["query"].decode()] = dict(returned=int(match["returned"]), code=int(match["code"]),
                                                status=match["status"], writes=int(match["writes"]),
                                                header=header, body=body)
    return answers


def uploaded_archives(server):
    return [zipfile.ZipFile(io.BytesIO(data)) for request in server.received()
            for _, filename, data in multipart_parts(request) if filename == "BugReport.zip"]


folder = scratch / "extension"
folder.mkdir()
for program in (library, host):
    shutil.copy(program, folder)
with Lighttpd(scratch, make_certificate(scratch)) as server:
    (folder / "FaultraLabIsapi.options").write_text(
        f"WebDelivery = 1\nWebAddress = 127.0.0.1/web/peer.cgi\nWebServerPort = {server.port}\n", encoding="utf-8")
    output = folder / "responses.txt"
    run = subprocess.run(["wine", str(folder / host.name), library.name, windows_path(output), "loja=12",
                          "kind=convert-error", "kind=read-av"],
                         capture_output=True, timeout=300, stdin=subprocess.DEVNULL, cwd=folder)
    check("host ran every request", run.returncode == 0, (run.returncode, run.stderr[-500:]))
    answers = responses(output.read_bytes() if output.exists() else b"")
    check("three answers", list(answers) == ["loja=12", "kind=convert-error", "kind=read-av"], list(answers))

    own = answers.get("loja=12", {})
    check("own page", own.get("returned") == HSE_STATUS_SUCCESS and own.get("status") == b"200 OK" and
          b'FaultraLabIsapi got the query "loja=12"' in own.get("body", b"") and
          not IDENTIFIER.search(own.get("body", b"")), own)

    for query, message in (("kind=convert-error", b"&#039;12a&#039; is not a valid integer value"),
                           ("kind=read-av", b"Access violation")):
        answer = answers.get(query, {})
        body, header = answer.get("body", b""), answer.get("header", b"")
        check(f"{query}: failed request answered 200 Error",
              answer.get("returned") == HSE_STATUS_ERROR and answer.get("code") == 200 and
              answer.get("status") == b"200 Error", answer)
        check(f"{query}: header", header == b"Content-Type: text/html\r\nContent-Length: %d\r\nContent:\r\n\r\n"
              % len(body), header)
        # One write, through the write routine the host put in the block.
        check(f"{query}: page", answer.get("writes") == 1 and len(IDENTIFIER.findall(body)) == 1 and
              body.count(BUTTON) == 1 and message in body and b"<title>" in body, body[:400])

    log = (folder / "FaultraLabIsapi.qxf").read_bytes() if (folder / "FaultraLabIsapi.qxf").exists() else b""
    for exception_type, routine in ((b"EConvertError", b"ConvertError"), (b"EAccessViolation",
                                                                          b"ReadAccessViolation")):
        check(f"{exception_type.decode()} in the log", b"2.5 Type          : " + exception_type in log and
              re.search(rb"\|FaultraLabIsapi\.dll *\|LabKinds\.cpp *\| *\| *" + routine + rb" *\|\d+\[", log),
              log[:300])
    check("request handler in the stacks",
          len(re.findall(rb"\|FaultraLabIsapi\.dll *\|LabIsapi\.cpp *\| *\| *HttpExtensionProc *\|\d+\[", log)) == 2)

    archives = uploaded_archives(server)
    check("one upload per report", len(archives) == 2, len(archives))
    last_page_of_each = [archive.read("LastHTMLPage.html") if "LastHTMLPage.html" in archive.namelist() else None
                         for archive in archives]
    check("last page is the library's own", last_page_of_each == [own.get("body")] * 2, last_page_of_each)

    # Served together: the error page goes to the request whose thread
    # raised, not to the one that came in last and is still being served.
    output = folder / "together.txt"
    raising, waiting = "kind=convert-error&wait=1500", "loja=7&wait=3000"
    run = subprocess.run(["wine", str(folder / host.name), "--together", library.name, windows_path(output), raising,
                          waiting], capture_output=True, timeout=300, stdin=subprocess.DEVNULL, cwd=folder)
    check("host served both at once", run.returncode == 0, (run.returncode, run.stderr[-500:]))
    answers = responses(output.read_bytes() if output.exists() else b"")
    raised, served = answers.get(raising, {}), answers.get(waiting, {})
    check("together: the raising request got the error page",
          raised.get("returned") == HSE_STATUS_ERROR and raised.get("status") == b"200 Error" and
          len(IDENTIFIER.findall(raised.get("body", b""))) == 1, raised)
    check("together: the other request got only its own page",
          served.get("returned") == HSE_STATUS_SUCCESS and served.get("writes") == 1 and
          b'FaultraLabIsapi got the query "loja=7&wait=3000"' in served.get("body", b"") and
          not IDENTIFIER.search(served.get("body", b"")), served)
cases.finish()
