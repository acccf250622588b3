#!/usr/bin/python3
"""The web form client (WebClient.exe) and the HTTP, HTTPS and FTP uploads
(WebUploadRun.exe) against the real servers of peers.py on loopback; what the
servers received is read back and judged. Run inside in-loopback-namespace.sh.
Usage: web-cases.py WEBCLIENT_EXE UPLOAD_EXE SCRATCH_FOLDER"""
import os
import random
import subprocess
import sys

from peers import (PROXY_PASSWORD, PROXY_USER, WEB_PASSWORD, WEB_USER, Cases, FtpServer, Lighttpd, RawPeer,
                   Tinyproxy, make_certificate, multipart_parts, windows_path)

client_exe, upload_exe = sys.argv[1], sys.argv[2]
cases = Cases(sys.argv[3])
scratch, check = cases.folder, cases.check


def run(args, env=None, timeout=90):
    done = subprocess.run(["wine"] + args, capture_output=True, timeout=timeout, stdin=subprocess.DEVNULL,
                          env=dict(os.environ, **(env or {})))
    return done.stdout.decode("cp1252").splitlines()


def client(url, proxy, *commands):
    """The sends of one WebClient run: dicts of sent, status, page, error, body; and all its lines."""
    lines = run([client_exe, url, proxy] + list(commands))
    sends = []
    for i, line in enumerate(lines):
        if line.startswith("sent "):
            words = line.split(" ")
            error = lines[i + 2].split(" ", 2)
            sends.append(dict(sent=words[1] == "1", status=int(words[3]), page=words[5] if len(words) > 5 else "",
                              status_text=lines[i + 1][len("status-text "):], error=int(error[1]),
                              error_text=error[2] if len(error) > 2 else "", body=lines[i + 3][len("body "):]))
    return sends, lines


def upload(kind, env=None, **values):
    args = [upload_exe, kind]
    for name, value in values.items():
        for one in value if isinstance(value, list) else [value]:
            args.append(f"{name}={one}")
    lines = run(args, env)
    result = next((int(line.split(" ")[1]) for line in lines if line.startswith("result ")), None)
    warning = next((line[len("warning "):] for line in lines if line.startswith("warning ")), None)
    progress = [tuple(int(x) for x in line.split(" ")[1:]) for line in lines if line.startswith("progress ")]
    return result, warning, progress, lines


random.seed(29)
files = scratch / "files"
files.mkdir()
archive = files / "BugReport.zip"
archive.write_bytes(bytes(random.randrange(256) for _ in range(70_000)))
log_copy = files / "Mendora.qxf"
log_copy.write_bytes(b"Relat\xf3rio de erro\r\n\r\n\r\n")

certificate = make_certificate(scratch / "tls")
with Lighttpd(scratch, certificate) as web:
    base = f"http://127.0.0.1/web:{web.port}"

    # Forms: the query of a GET, the fields of a URL-encoded POST (names as
    # they are, values encoded), repeated names, the page's hidden input read back.
    sends, lines = client(base, "", "prepare", "peer.cgi?x=1", "get", "field", "a=1 2", "field", "a=x&y", "send",
                          "input", "token", "prepare", "peer.cgi", "post", "field", "nome=Jo\xe3o & Maria",
                          "field", "n[]=1", "field", "n[]=2", "send")
    got = web.received()
    check("get", sends[0]["sent"] and sends[0]["status"] == 200 and sends[0]["page"] == "peer.cgi", sends[0])
    check("get query", got[0]["method"] == "GET" and got[0]["uri"] == "/web/peer.cgi?x=1&a=1%202&a=x%26y", got[0])
    check("post", got[1]["method"] == "POST" and
          got[1]["body"] == b"nome=Jo%E3o%20%26%20Maria&n[]=1&n[]=2" and
          got[1]["headers"]["content-type"] == "application/x-www-form-urlencoded", got[1])
    check("control characters made blanks", "\x01" not in sends[1]["body"] and "\\r\\n" not in sends[1]["body"],
          sends[1]["body"])
    sends, lines = client(base, "", "prepare", "peer.cgi", "get", "send", "input", "token", "input", "absent")
    check("copy input", "field token=t0" in lines and "field absent=" not in "".join(lines), lines)
    web.received()

    # Multipart: fields, a file byte for byte, a missing file as an empty part.
    sends, _ = client(base, "", "prepare", "peer.cgi", "multipart", "field", "summary=Erro grave",
                      "field", "summary=segundo", "file", f"file={windows_path(archive)}",
                      "file", f"other={windows_path(files / 'missing.bin')}", "send-progress")
    got = web.received()
    parts = multipart_parts(got[0])
    check("multipart parts", parts == [("summary", None, b"Erro grave"), ("summary", None, b"segundo"),
                                       ("file", "BugReport.zip", archive.read_bytes()), ("other", "", b"")],
          [(n, f, len(b)) for n, f, b in parts])
    notes = [line for line in _ if line.startswith("notify ")]
    shares = [int(n.split(" ")[2]) for n in notes if n.startswith("notify 6 ")]
    check("progress of a send", shares == sorted(shares) and shares[-1] == 100 and notes[-3] == "notify 7 0"
          and notes[-2:] == ["notify 8 0", "notify 9 0"] and notes[:2] == ["notify 0 0", "notify 1 0"], notes)

    # Custom fields: all but the last four entries, each replacing the first
    # field of its name.
    sends, lines = client(base, "", "prepare", "peer.cgi", "post", "field", "a=1", "field", "b=2", "field", "a=3",
                          "custom", "a=novo", "custom", "c=x=y", "custom", "FogBugzTrialID=k",
                          "custom", "QX_OSType=Windows", "custom", "QX_OSBuild=1", "custom", "QX_ReproduceText=r",
                          "addcustom", "send")
    check("custom fields", web.received()[0]["body"] == b"b=2&a=3&a=novo&c=x%3Dy", lines)

    # Redirects: 301, 302 and 303 after a POST become a GET of the target
    # without fields; a 200 with a Refresh header is followed too; an absolute
    # target on this host is followed on this connection.
    for status in (301, 302, 303):
        sends, _ = client(base, "", "prepare", f"peer.cgi?do=redirect&status={status}&to=peer.cgi%3Fdepois%3D1",
                          "post", "field", "x=1", "send")
        got = web.received()
        check(f"redirect {status}", [(r["method"], r["uri"], r["body"]) for r in got] ==
              [("POST", f"/web/peer.cgi?do=redirect&status={status}&to=peer.cgi%3Fdepois%3D1", b"x=1"),
               ("GET", "/web/peer.cgi?depois=1", b"")] and sends[0]["status"] == 200, got)
    sends, _ = client(base, "", "prepare", "peer.cgi?do=refresh&to=peer.cgi%3Fr%3D1", "get", "send")
    got = web.received()
    check("refresh", [r["uri"] for r in got] == ["/web/peer.cgi?do=refresh&to=peer.cgi%3Fr%3D1", "/web/peer.cgi?r=1"],
          got)
    absolute = f"http://127.0.0.1:{web.port}/web/peer.cgi?abs=1".replace(":", "%3A").replace("/", "%2F")
    absolute = absolute.replace("?", "%3F").replace("=", "%3D")
    sends, _ = client(base, "", "prepare", f"peer.cgi?do=redirect&to={absolute}", "get", "send")
    check("absolute redirect", web.received()[-1]["uri"] == "/web/peer.cgi?abs=1" and sends[0]["sent"], sends)
    sends, _ = client(base, "", "prepare", "peer.cgi?do=loop", "get", "send")
    got = web.received()
    check("redirect loop ends", not sends[0]["sent"] and sends[0]["error"] == 12156 and
          sends[0]["error_text"] == "Redirected more than 20 times." and len(got) == 21, (sends, len(got)))

    # Cookies the server sets go back on the connection's later requests.
    sends, _ = client(base, "", "prepare", "peer.cgi?do=login", "get", "send", "prepare", "peer.cgi", "get", "send")
    check("cookie kept", "cookie=SESSAO=abc123" in sends[1]["body"], sends[1]["body"])
    web.received()

    # Basic authorisation from the address; without it the server's 401 is
    # the caller's to judge.
    private = f"http://{WEB_USER}:{WEB_PASSWORD}@127.0.0.1/private:{web.port}"
    sends, _ = client(private, "", "prepare", "peer.cgi", "get", "send")
    got = web.received()
    check("basic authorisation", sends[0]["status"] == 200 and got[0]["headers"].get("authorization") ==
          "Basic ZmFybWFjaWE6czNuaGEgRm9ydGU=", (sends, got))
    sends, _ = client(f"http://127.0.0.1/private:{web.port}", "", "prepare", "peer.cgi", "get", "send")
    check("401 without credentials", sends[0]["sent"] and sends[0]["status"] == 401 and not web.received(), sends)

    # HTTPS, with this run's own certificate authority.
    sends, _ = client(f"https://127.0.0.1/web:{web.https_port}", "", "prepare", "peer.cgi", "get", "send")
    got = web.received()
    check("https", sends and sends[0]["status"] == 200 and got and got[0]["https"] == "on", (sends, got))

    # Nothing listening: the library's error and its text.
    sends, _ = client("http://127.0.0.1/web:9", "", "prepare", "peer.cgi", "get", "send")
    check("refused", not sends[0]["sent"] and sends[0]["error"] == 12029 and
          sends[0]["error_text"] == "The attempt to connect to the server failed.", sends)

    # A forwarding proxy with Basic authorisation; without a port the proxy is
    # looked for on 8080; wrong credentials give the proxy's 407.
    with Tinyproxy(scratch, [web.https_port]) as proxy, Tinyproxy(scratch, [web.https_port], port=8080):
        for name, proxy_text in [("proxy", f"{PROXY_USER}:{PROXY_PASSWORD}@127.0.0.1:{proxy.port}"),
                                 ("proxy on 8080", f"{PROXY_USER}:{PROXY_PASSWORD}@127.0.0.1")]:
            sends, _ = client(base, proxy_text, "prepare", "peer.cgi", "post", "field", "p=1", "send")
            got = web.received()
            check(name, sends[0]["status"] == 200 and got and "via" in got[0]["headers"] and got[0]["body"] == b"p=1",
                  (sends, got))
        # tinyproxy challenges a request without credentials (407) and turns
        # wrong ones away with 401.
        for name, proxy_text, status in [("proxy 407", f"127.0.0.1:{proxy.port}", 407),
                                         ("proxy refuses", f"{PROXY_USER}:errada@127.0.0.1:{proxy.port}", 401)]:
            sends, _ = client(base, proxy_text, "prepare", "peer.cgi", "get", "send")
            check(name, sends[0]["status"] == status and "tinyproxy" in sends[0]["body"] and not web.received(), sends)
        sends, _ = client(base, ":3128", "prepare", "peer.cgi", "get", "send")
        check("proxy text of a port alone means no proxy", sends[0]["status"] == 200 and
              "via" not in web.received()[0]["headers"], sends)

        # Uploads: the custom fields, then each existing file under its
        # position in the list; the progress ends at the body's length.
        for kind, port in [("http", web.port), ("https", web.https_port)]:
            result, warning, progress, lines = upload(
                kind, host="127.0.0.1", port=port, path="web/peer.cgi", field=["Cliente=Farmácia Central", "Loja=12"],
                attachments=f"{windows_path(files / 'sumiu.zip')}|{windows_path(archive)}|{windows_path(log_copy)}")
            got = web.received()
            check(f"{kind} upload", result == 0 and warning is None and len(got) == 1, lines)
            if got:
                check(f"{kind} upload parts", multipart_parts(got[0]) == [
                    ("Cliente", None, "Farmácia Central".encode("cp1252")), ("Loja", None, b"12"),
                    ("qx_upload_file_1", "BugReport.zip", archive.read_bytes()),
                    ("qx_upload_file_2", "Mendora.qxf", log_copy.read_bytes())] and "authorization" not in
                      got[0]["headers"] and "cookie" not in got[0]["headers"], got[0]["headers"])
                check(f"{kind} upload progress", progress[0][0] == 0 and progress[1][0] == 1 and
                      progress[-1][1] == progress[-1][2] == len(got[0]["body"]) and
                      all(b[2] - a[2] == 1024 for a, b in zip(progress[2:-1], progress[3:-1])), progress[:4])
        result, warning, _, lines = upload("https", host="127.0.0.1", port=web.https_port, path="private/peer.cgi",
                                           user=WEB_USER, password=WEB_PASSWORD, attachments=windows_path(archive))
        got = web.received()
        check("upload with authorisation", result == 0 and got[0]["headers"]["authorization"] ==
              "Basic ZmFybWFjaWE6czNuaGEgRm9ydGU=", lines)
        result, warning, _, lines = upload("http", host="127.0.0.1", port=web.port, path="web/peer.cgi",
                                           attachments=windows_path(archive), proxy=f"127.0.0.1:{proxy.port}",
                                           proxyUser=PROXY_USER, proxyPassword=PROXY_PASSWORD)
        got = web.received()
        check("upload through the proxy", result == 0 and got and "via" in got[0]["headers"], lines)
        for name, credentials, status in [("upload 407", {}, 407),
                                          ("upload refused by the proxy",
                                           dict(proxyUser=PROXY_USER, proxyPassword="errada"), None)]:
            result, warning, _, lines = upload("http", host="127.0.0.1", port=web.port, path="web/peer.cgi",
                                               attachments=windows_path(archive), proxy=f"127.0.0.1:{proxy.port}",
                                               **credentials)
            # Refusing, tinyproxy may close before the body is through: no status then.
            check(name, result == (status or result) and result not in (0, None) and
                  warning.startswith(f"HTTP error code: {result}") and not web.received(), lines[-2:])

    # Failures, each with its code and text.
    for case, path, code, text in [
        ("upload 401", "private/peer.cgi", 401, "HTTP error code: 401 (Unauthorized)"),
        ("upload 500", "web/peer.cgi?do=status&code=500", 500, "HTTP error code: 500 (Internal Server Error)"),
        ("upload 404", "web/nada.cgi", 404, "HTTP error code: 404 (Not Found)"),
    ]:
        result, warning, _, lines = upload("http", host="127.0.0.1", port=web.port, path=path,
                                           attachments=windows_path(archive))
        check(case, result == code and warning == text, lines)
        web.received()
    result, warning, _, lines = upload("http", host="127.0.0.1", port=web.port, path="web/peer.cgi", attachments="")
    check("nothing to upload", result == 0 and not web.received(), lines)
    result, warning, _, lines = upload("http", env={"WINEDLLOVERRIDES": "wininet=d"}, host="127.0.0.1",
                                       port=web.port, path="web/peer.cgi", attachments=windows_path(archive))
    check("no internet library", result == -1 and
          warning == 'HTTP error code: -1 - Cannot find the "wininet.dll" library.' and not web.received(), lines)

for case, reply, read_body, code, text in [
    ("status not a number", b"HTTP/1.1 abc Estranho\r\nContent-Length: 0\r\n\r\n", None, 2147483647, None),
    ("closed before the status line", b"", None, None, None),
    ("closed while the body arrives", b"", 3000, None, None),
    ("garbage instead of HTTP", b"\x00\x01garbage\r\n\r\n", None, None, None),
]:
    with RawPeer(reply, read_body) as peer:
        result, warning, _, lines = upload("http", host="127.0.0.1", port=peer.port, path="x",
                                           attachments=windows_path(archive))
        check(case, result is not None and result != 0 and (code is None or result == code) and warning and
              warning.startswith(f"HTTP error code: {result}"), lines)
with RawPeer(b"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\nparte") as peer:
    # The server took the report and said so; a reply cut short after that is no failure.
    result, warning, _, lines = upload("http", host="127.0.0.1", port=peer.port, path="x",
                                       attachments=windows_path(archive))
    check("closed after the status", result == 0, lines)

with FtpServer(scratch) as ftp:
    for case, path, stored in [("ftp into a folder", "relatorios", ftp.home / "relatorios"),
                               ("ftp folder with a slash", "relatorios/", ftp.home / "relatorios"),
                               ("ftp into the home folder", "", ftp.home)]:
        result, warning, progress, lines = upload(
            "ftp", host="127.0.0.1", port=ftp.port, path=path, user=ftp.USER, password=ftp.PASSWORD,
            attachments=f"{windows_path(archive)}|{windows_path(files / 'sumiu.zip')}|{windows_path(log_copy)}")
        check(case, result == 0 and (stored / "BugReport.zip").read_bytes() == archive.read_bytes() and
              (stored / "Mendora.qxf").read_bytes() == log_copy.read_bytes(), lines)
        check(f"{case} progress", progress[0] == (0, 70_000 + 23, 0) and progress[-1] == (2, 70_023, 23), progress[-3:])
        for name in ("BugReport.zip", "Mendora.qxf"):
            (stored / name).unlink()
    result, warning, _, lines = upload("ftp", host="127.0.0.1", port=ftp.port, path="naoexiste", user=ftp.USER,
                                       password=ftp.PASSWORD, attachments=windows_path(archive))
    check("ftp folder missing", result not in (0, None) and warning.startswith(f"FTP error code: {result} (") and
          not list(ftp.home.rglob("BugReport.zip")), lines)
    result, warning, _, lines = upload("ftp", host="127.0.0.1", port=ftp.port, path="relatorios", user=ftp.USER,
                                       password="errada", attachments=windows_path(archive))
    check("ftp wrong password", result not in (0, None) and warning.startswith(f"FTP error code: {result}"), lines)

cases.finish()
