#!/usr/bin/python3
"""The CGI that lighttpd runs for the web cases. Every request is stored as
it arrived (method, query, headers, body) in PEER_STORE, numbered; the reply
is chosen by the query's "do": a page naming what arrived (default), a
redirect ("redirect", to=, status=), a redirect to itself ("loop"), a refresh ("refresh", to=), a session
cookie ("login"), a status ("status", code=)."""
import json
import os
import sys
import urllib.parse
from pathlib import Path

store = Path(os.environ["PEER_STORE"])
body = sys.stdin.buffer.read(int(os.environ.get("CONTENT_LENGTH") or 0))
number = len(list(store.glob("*.json")))
headers = {name[5:].replace("_", "-").lower(): value for name, value in os.environ.items() if name.startswith("HTTP_")}
if "CONTENT_TYPE" in os.environ:
    headers["content-type"] = os.environ["CONTENT_TYPE"]
(store / f"{number:03}.body").write_bytes(body)
(store / f"{number:03}.json").write_text(json.dumps({
    "method": os.environ["REQUEST_METHOD"], "uri": os.environ["REQUEST_URI"], "headers": headers,
    "https": os.environ.get("HTTPS", "")}))

query = urllib.parse.parse_qs(os.environ.get("QUERY_STRING", ""))
do = query.get("do", [""])[0]
out = sys.stdout
if do == "redirect":
    out.write(f"Status: {query.get('status', ['302'])[0]} Moved\r\nLocation: {query['to'][0]}\r\n\r\nmoved")
elif do == "loop":
    out.write(f"Status: 302 Found\r\nLocation: {os.environ['REQUEST_URI']}\r\n\r\nagain")
elif do == "refresh":
    out.write(f"Content-Type: text/html\r\nRefresh: 0; url={query['to'][0]}\r\n\r\nwait")
elif do == "login":
    out.write("Content-Type: text/html\r\nSet-Cookie: SESSAO=abc123; path=/\r\n\r\nlogged in")
elif do == "status":
    out.write(f"Status: {query['code'][0]} Chosen Status\r\nContent-Type: text/plain\r\n\r\nstatus page")
else:
    fields = urllib.parse.parse_qsl(body.decode("latin-1")) if body and "urlencoded" in headers.get(
        "content-type", "") else []
    out.write("Content-Type: text/html\r\n\r\n")
    out.write(f"<p>method={os.environ['REQUEST_METHOD']}\r\nuri={os.environ['REQUEST_URI']}</p>"
              f"<p>cookie={headers.get('cookie', '')}</p><p>authorization={headers.get('authorization', '')}</p>"
              f"<p>fields={json.dumps(fields)}</p>\x01<input type=\"hidden\" name=\"token\" value=\"t{number}\">")
