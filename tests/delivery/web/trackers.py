"""Stand-ins for the three web bug trackers the report channels file bugs in,
each a small web application on 127.0.0.1 serving the pages and forms the
submissions drive: a login that sets a session cookie (every other page
answers with the login form without it), the project choice, a search
result list, a new-bug form with hidden tokens and an attachment, the bug
page with its status. They keep the bugs they were given and every request
they saw, so that a test reads back title, texts, attachments and status.

What they do not reproduce of the real trackers: databases, permissions
beyond one account, e-mail, workflows beyond open and resolved/closed,
full-text search (a case-insensitive substring of the title), page layout,
scripts and styles; only the fields and markers the submissions read exist."""
import email
import email.policy
import http.server
import itertools
import threading
import urllib.parse
from dataclasses import dataclass, field
from html import escape

from peers import ServedInThread

CHARSET = "cp1252"


@dataclass
class Bug:
    number: int
    project: str
    title: str
    description: str = ""
    status: str = "open"  # open, resolved or closed
    attachments: list = field(default_factory=list)  # (file name, bytes)
    fields: dict = field(default_factory=dict)  # of the request that made it
    updates: list = field(default_factory=list)  # the fields of each update


@dataclass
class Request:
    method: str
    page: str
    query: dict
    form: dict  # name -> list of values
    files: dict  # name -> (file name, bytes)
    cookie: str

    def value(self, name, default=""):
        values = self.form.get(name) or self.query.get(name)
        return values[0] if values else default


def parse_request(method, target, headers, body):
    path, _, query = target.partition("?")
    form, files = {}, {}
    content_type = headers.get("Content-Type", "")
    if content_type.startswith("multipart/form-data"):
        message = email.message_from_bytes(b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body,
                                           policy=email.policy.compat32)
        for part in message.get_payload():
            name = part.get_param("name", header="content-disposition")
            filename = part.get_filename()
            payload = part.get_payload(decode=True)
            if filename is None:
                form.setdefault(name, []).append(payload.decode(CHARSET, "replace"))
            else:
                files[name] = (filename, payload)
    elif body:
        for name, value in urllib.parse.parse_qsl(body.decode("latin-1"), keep_blank_values=True, encoding=CHARSET):
            form.setdefault(name, []).append(value)
    query_fields = {}
    for name, value in urllib.parse.parse_qsl(query, keep_blank_values=True, encoding=CHARSET):
        query_fields.setdefault(name, []).append(value)
    cookie = ""
    for item in headers.get("Cookie", "").split(";"):
        key, _, value = item.strip().partition("=")
        if key == "session":
            cookie = value
    return Request(method, path.rsplit("/", 1)[-1], query_fields, form, files, cookie)


def hidden(name, value):
    return f'<input type="hidden" name="{name}" value="{escape(str(value))}"/>'


def text_input(name, value=""):
    return f'<input type="text" name="{name}" size="40" value="{escape(str(value))}">'


def select(name, options, selected=None):
    """options: (value, text) pairs."""
    items = "".join(f'<option value="{escape(str(value))}"{" selected" if value == selected else ""}>'
                    f'{escape(text)}</option>' for value, text in options)
    return f'<select name="{name}">\n{items}\n</select>'


def textarea(name, text=""):
    return f'<textarea name="{name}" cols="80" rows="10">{escape(text)}</textarea>'


class Reply:
    def __init__(self, body="", status=200, location=None, cookie=None, charset=CHARSET):
        self.status, self.location, self.cookie = status, location, cookie
        self.body = f"<html>\n<head><title>tracker</title></head>\n<body>\n{body}\n</body>\n</html>\n".encode(
            charset, "replace")


class StandIn(ServedInThread):
    """The server and what all three trackers share; a subclass answers
    each page in `answer`."""
    USER, PASSWORD = "relator", "Bug$enha 1"
    charset = CHARSET

    def __init__(self, folder, projects):
        self.folder = folder  # the path under which the tracker is installed
        self.projects = projects  # name -> list of categories
        self.bugs = {}
        self.requests = []
        # Page names answered with an error instead, to try the failures.
        self.broken = set()
        self.sessions = set()
        self.numbers = itertools.count(1)
        self.tokens = itertools.count(7001)
        self.lock = threading.Lock()
        stand_in = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def serve(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                reply = stand_in.dispatch(self.command, self.path, self.headers, body)
                self.send_response(reply.status)
                if reply.location:
                    self.send_header("Location", reply.location)
                if reply.cookie:
                    self.send_header("Set-Cookie", f"session={reply.cookie}; path=/")
                self.send_header("Content-Type", f"text/html; charset={stand_in.charset}")
                self.send_header("Content-Length", str(len(reply.body)))
                self.end_headers()
                self.wfile.write(reply.body)

            do_GET = do_POST = serve

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]

    @property
    def address(self):
        return f"http://127.0.0.1/{self.folder}"

    def dispatch(self, method, target, headers, body):
        request = parse_request(method, target, headers, body)
        with self.lock:
            self.requests.append(request)
            if not target.startswith(f"/{self.folder}/"):
                return Reply("<h1>Not Found</h1>", status=404)
            if self.step(request) in self.broken:
                return Reply("<h1>Internal Server Error</h1><p>APPLICATION ERROR #401</p>", status=500)
            return self.answer(request)

    def step(self, request):
        """The name under which a request can be broken: its page."""
        return request.page

    def logged_in(self, request):
        return request.cookie in self.sessions

    def log_in(self, user, password):
        """A new session's cookie, or None for a wrong account."""
        if (user, password) != (self.USER, self.PASSWORD):
            return None
        session = f"s{next(self.tokens)}"
        self.sessions.add(session)
        return session

    def token(self):
        return str(next(self.tokens))

    def new_bug(self, project, title, description, request):
        bug = Bug(next(self.numbers), project, title, description,
                  fields={name: values[0] for name, values in request.form.items()})
        self.bugs[bug.number] = bug
        return bug

    def found(self, text, project=None):
        return [bug for bug in self.bugs.values() if text.lower() in bug.title.lower() and
                (project is None or bug.project == project)]

    def posted(self, page):
        """The requests that posted to `page`."""
        return [r for r in self.requests if r.page == page and r.method == "POST"]


class Mantis(StandIn):
    charset = "utf-8"
    STATUSES = {"open": "10", "resolved": "80", "closed": "90"}
    SEVERITIES = [("10", "feature"), ("50", "minor"), ("60", "major"), ("70", "crash")]
    PRIORITIES = [("20", "low"), ("30", "normal"), ("40", "high")]
    HANDLERS = [("0", ""), ("2", "suporte"), ("3", "desenvolvimento")]

    def __init__(self, projects):
        super().__init__("mantis", projects)
        self.project_ids = {name: str(10 + i) for i, name in enumerate(projects)}
        self.current_project = {}  # session -> project
        self.search = {}  # session -> search text
        self.report_tokens, self.update_tokens = set(), set()

    def project_list(self, session, name):
        chosen = self.project_ids.get(self.current_project.get(session, ""), "0")
        options = [("0", "All Projects")] + [(number, project) for project, number in self.project_ids.items()]
        return select(name, options, chosen)

    def answer(self, r):
        if r.page == "login.php" and r.method == "POST":
            session = self.log_in(r.value("username"), r.value("password"))
            if session is None:
                return Reply(status=302, location="login_page.php?error=1")
            return Reply(status=302, location=r.value("return"), cookie=session)
        if not self.logged_in(r):
            return Reply('<form action="login.php" method="post">' + text_input("username") +
                         '<input type="password" name="password"></form>', charset=self.charset)
        session = r.cookie
        if r.page == "login_select_proj_page.php":
            return Reply('<form method="post" action="set_project.php">' + self.project_list(session, "project_id") +
                         '</form>', charset=self.charset)
        if r.page == "set_project.php":
            for project, number in self.project_ids.items():
                if number == r.value("project_id"):
                    self.current_project[session] = project
            return Reply(status=302, location="my_view_page.php")
        if r.page == "my_view_page.php":
            return Reply('<form method="post" action="set_project.php">' + self.project_list(session, "project_id") +
                         '</form><p>My View</p>', charset=self.charset)
        project = self.current_project.get(session)
        if r.page == "view_all_set.php":
            self.search[session] = r.value("search")
            return Reply(status=302, location="view_all_bug_page.php")
        if r.page == "view_all_bug_page.php":
            rows = "".join(f'<tr><td><a href="bug_update_page.php?bug_id={bug.number}">edit</a></td>'
                           f'<td><a href="view.php?id={bug.number}">{bug.number:07}</a></td>'
                           f'<td>{escape(bug.title)}</td></tr>'
                           for bug in self.found(self.search.get(session, ""), project))
            return Reply('<form method="post" action="view_all_set.php?f=3">' + hidden("type", "1") +
                         text_input("search", self.search.get(session, "")) +
                         '<input type="submit" name="reset_query_button" value="Reset"></form>'
                         f'<table id="buglist">{rows}</table>', charset=self.charset)
        if r.page == "bug_report_advanced_page.php":
            token = self.token()
            self.report_tokens.add(token)
            categories = [(str(i + 1), name) for i, name in enumerate(self.projects.get(project, []))]
            return Reply('<form name="report_bug_form" method="post" enctype="multipart/form-data" '
                         'action="bug_report.php">' + hidden("bug_report_token", token) + hidden("m_id", "0") +
                         hidden("project_id", self.project_ids.get(project, "0")) +
                         select("category", [("0", "(select)")] + categories, "0") +
                         select("reproducibility", [("10", "always"), ("70", "have not tried")], "70") +
                         select("severity", self.SEVERITIES, "50") + select("priority", self.PRIORITIES, "30") +
                         text_input("platform", "PC") + text_input("os") + text_input("os_build") +
                         select("handler_id", self.HANDLERS, "0") + text_input("summary") +
                         textarea("description") + textarea("steps_to_reproduce") + textarea("additional_info") +
                         '<input name="file" type="file" size="60">' +
                         '<input type="checkbox" name="report_stay" value="1">'
                         '<input type="submit" value="Submit Report"></form>', charset=self.charset)
        if r.page == "bug_report.php":
            category = int(r.value("category") or 0)
            if (r.value("bug_report_token") not in self.report_tokens or project is None or
                    not 0 < category <= len(self.projects[project]) or not r.value("summary")):
                return Reply('<p class="error">APPLICATION ERROR #11: A necessary field was empty.</p>',
                             charset=self.charset)
            self.report_tokens.discard(r.value("bug_report_token"))
            bug = self.new_bug(project, r.value("summary"), r.value("description"), r)
            if "file" in r.files:
                bug.attachments.append(r.files["file"])
            return Reply(f'<p>Operation successful.</p><a href="view.php?id={bug.number}">View Submitted Issue'
                         f' {bug.number}</a>', charset=self.charset)
        if r.page == "bug_update_page.php":
            bug = self.bugs.get(int(r.value("bug_id") or 0))
            if bug is None:
                return Reply("<p>APPLICATION ERROR #1100: Issue not found.</p>", charset=self.charset)
            token = self.token()
            self.update_tokens.add(token)
            return Reply('<form method="post" action="bug_update.php">' + hidden("bug_update_token", token) +
                         hidden("bug_id", bug.number) + hidden("update_mode", "1") +
                         select("category", [("1", "geral")], "1") + select("severity", self.SEVERITIES, "70") +
                         select("reproducibility", [("10", "always")], "10") +
                         select("reporter_id", [("5", self.USER)], "5") + select("view_state", [("10", "public")], "10") +
                         select("handler_id", self.HANDLERS, "2") + select("priority", self.PRIORITIES, "30") +
                         select("status", [(number, name) for name, number in self.STATUSES.items()],
                                self.STATUSES[bug.status]) +
                         select("resolution", [("10", "open"), ("20", "fixed")], "10") +
                         text_input("summary", bug.title) + textarea("description", bug.description) +
                         textarea("additional_information") + textarea("bugnote_text") + '</form>',
                         charset=self.charset)
        if r.page == "bug_update.php":
            bug = self.bugs.get(int(r.value("bug_id") or 0))
            if bug is None or r.value("bug_update_token") not in self.update_tokens:
                return Reply("<p>APPLICATION ERROR #2800: Invalid form security token.</p>", charset=self.charset)
            self.update_tokens.discard(r.value("bug_update_token"))
            bug.title = r.value("summary")
            bug.updates.append({name: values[0] for name, values in r.form.items()})
            return Reply(status=302, location=f"view.php?id={bug.number}")
        if r.page == "view.php":
            bug = self.bugs[int(r.value("id"))]
            return Reply(f'<a href="view.php?id={bug.number}">{bug.number}</a> {escape(bug.title)}',
                         charset=self.charset)
        return Reply("<h1>Not Found</h1>", status=404)


class Bugzilla(StandIn):
    VERSIONS = ["unspecified", "1.2.0.0"]

    def __init__(self, projects):
        super().__init__("bugzilla", projects)
        self.delta = itertools.count(1)

    def bug_form(self, bug):
        knobs = ['<input type="radio" name="knob" value="reopen">'] if bug.status != "open" else [
            '<input type="radio" name="knob" value="none" checked>',
            '<input type="radio" name="knob" value="resolve">']
        return ('<form name="changeform" method="post" action="process_bug.cgi">' +
                hidden("delta_ts", bug.fields["delta_ts"]) + hidden("longdesclength", "1") + hidden("id", bug.number) +
                text_input("alias") + text_input("short_desc", bug.title) +
                select("product", [(p, p) for p in self.projects], bug.project) +
                select("component", [(c, c) for c in self.projects[bug.project]], bug.fields["component"]) +
                select("rep_platform", [("PC", "PC")], "PC") + select("op_sys", [("Windows", "Windows")], "Windows") +
                select("version", [(v, v) for v in self.VERSIONS], bug.fields["version"]) +
                select("priority", [("P1", "P1"), ("P2", "P2")], "P2") +
                select("bug_severity", [("normal", "normal"), ("critical", "critical")], "critical") +
                select("target_milestone", [("---", "---")], "---") + text_input("newcc") + text_input("cc") +
                text_input("qa_contact") + text_input("status_whiteboard") + text_input("keywords") +
                text_input("requestee_type-6") + text_input("dependson") + text_input("blocked") +
                textarea("comment") + "".join(knobs) + select("resolution", [("FIXED", "FIXED")], "FIXED") +
                text_input("dup_id") + text_input("assigned_to", bug.fields["assigned_to"]) +
                hidden("form_name", "process_bug") + "</form>")

    def answer(self, r):
        if r.page == "enter_bug.cgi" and r.method == "POST" and "Bugzilla_login" in r.form:
            session = self.log_in(r.value("Bugzilla_login"), r.value("Bugzilla_password"))
            if session is None:
                return Reply("<h1>Invalid Username Or Password</h1>")
            return Reply('<a href="relogin.cgi">Log out</a> <p>Select a product</p>', cookie=session)
        if not self.logged_in(r):
            return Reply('<form action="enter_bug.cgi" method="post">' + text_input("Bugzilla_login") +
                         '<input type="password" name="Bugzilla_password"></form>')
        if r.page == "buglist.cgi":
            text, product = r.value("content"), r.value("product")
            rows = "".join(f'<tr><td><a href="show_bug.cgi?id={bug.number}">{bug.number}</a></td>'
                           f'<td>{escape(bug.title)}</td></tr>' for bug in self.found(text, product))
            return Reply(f'<a href="relogin.cgi">Log out</a>{rows or "Zarro Boogs found."}'
                         f'<a href="query.cgi?{urllib.parse.urlencode(r.query, doseq=True)}">Edit Search</a>')
        if r.page == "enter_bug.cgi":
            product = r.value("product")
            if product not in self.projects:
                return Reply(f"<h1>Product does not exist</h1><p>{escape(product)}</p>")
            components = self.projects[product]
            return Reply('<script>var components = new Array();' +
                         "".join(f'components[{i}] = "{c}";' for i, c in enumerate(components)) + "</script>" +
                         '<form name="Create" method="post" action="post_bug.cgi">' + hidden("product", product) +
                         select("version", [(v, v) for v in self.VERSIONS], "unspecified") +
                         select("component", [(c, c) for c in components]) +
                         select("rep_platform", [("PC", "PC"), ("Other", "Other")], "PC") +
                         select("op_sys", [("Windows", "Windows"), ("Linux", "Linux")], "Windows") +
                         select("priority", [("P1", "P1"), ("P2", "P2")], "P2") +
                         select("bug_severity", [("normal", "normal"), ("critical", "critical")], "normal") +
                         select("target_milestone", [("---", "---")], "---") + hidden("bug_status", "NEW") +
                         text_input("assigned_to") + text_input("qa_contact") + text_input("cc") +
                         text_input("estimated_time", "0.0") + text_input("deadline") +
                         text_input("bug_file_loc", "http://") + text_input("short_desc") + textarea("comment") +
                         text_input("keywords") + text_input("dependson") + text_input("blocked") +
                         hidden("form_name", "enter_bug") + "</form>")
        if r.page == "post_bug.cgi":
            product = r.value("product")
            if (product not in self.projects or r.value("component") not in self.projects[product] or
                    r.value("version") not in self.VERSIONS or not r.value("short_desc")):
                return Reply("<h1>Invalid bug</h1><p>A required field is missing or wrong.</p>")
            bug = self.new_bug(product, r.value("short_desc"), r.value("comment"), r)
            bug.fields["delta_ts"] = f"2026-12-13 10:00:{next(self.delta):02}"
            return Reply(f'<h2>Bug {bug.number} Submitted</h2><a href="show_bug.cgi?id={bug.number}">'
                         f'Bug {bug.number}</a>' + hidden("id", bug.number))
        if r.page == "attachment.cgi":
            bug = self.bugs.get(int(r.value("bugid") or 0))
            if bug is None or r.value("action") != "insert" or "data" not in r.files:
                return Reply("<h1>Invalid attachment</h1>")
            bug.attachments.append(r.files["data"])
            return Reply(f'<h2>Attachment to bug {bug.number} created</h2>'
                         f'<a href="attachment.cgi?id={len(bug.attachments)}">{escape(r.value("description"))}</a>')
        if r.page == "show_bug.cgi":
            bug = self.bugs.get(int(r.value("id") or 0))
            if bug is None:
                return Reply("<h1>Invalid Bug ID</h1>")
            return Reply(self.bug_form(bug))
        if r.page == "process_bug.cgi":
            bug = self.bugs.get(int(r.value("id") or 0))
            # A form read before the bug last changed is a mid-air collision.
            if bug is None or r.value("delta_ts") != bug.fields["delta_ts"] or r.value("knob") != "none":
                return Reply("<h1>Mid-air collision!</h1>")
            bug.title = r.value("short_desc")
            bug.fields["delta_ts"] = f"2026-12-13 10:01:{next(self.delta):02}"
            bug.updates.append({name: values[0] for name, values in r.form.items()})
            return Reply(f'<h2>Changes submitted for <a href="show_bug.cgi?id={bug.number}">bug {bug.number}</a>'
                         '</h2>')
        return Reply("<h1>Not Found</h1>", status=404)


class FogBugz(StandIn):
    PEOPLE = [("1", "Administrador"), ("4", "Suporte")]

    def __init__(self, projects, trial_id=None):
        super().__init__("fogbugz", projects)
        self.trial_id = trial_id
        self.action_tokens = set()
        self.project_ids = {name: str(i + 1) for i, name in enumerate(projects)}
        self.area_ids = {f"{p}: {c}": str(100 + i) for i, (p, c) in
                         enumerate((p, c) for p, categories in projects.items() for c in categories)}

    def step(self, request):
        # Every page is default.asp: the step is told by the query.
        pre = request.value("pre")
        return f"{pre} {request.value('command')}" if pre == "preSubmitBug" else pre or request.value("pg")

    def bug_form(self, bug):
        token = self.token()
        self.action_tokens.add(token)
        command = "new" if bug is None else "edit"
        release_notes = ('<a href="default.asp?pg=pgEditReleaseNotes&amp;ixBug=%d">Release Notes</a>' % bug.number
                         if bug and bug.status != "open" else "")
        return (f'<form method="post" enctype="multipart/form-data" '
                f'action="default.asp?pre=preSubmitBug&amp;sActionToken={token}">' + hidden("command", command) +
                hidden("dtTimeStamp", "12/13/2026 10:00:00") + hidden("ixBug", bug.number if bug else 0) +
                hidden("ixBugEventLatest", len(bug.updates) + 1 if bug else 0) + hidden("ixPersonLastOwner", "1") +
                hidden("ixDiscussTopic", "0") + hidden("ixScreenshot", "0") +
                hidden("sOriginalTitle", bug.title if bug else "") + text_input("sTitle", bug.title if bug else "") +
                select("ixProject", [(n, p) for p, n in self.project_ids.items()],
                       self.project_ids[bug.project] if bug else None) +
                select("ixArea", [(n, a) for a, n in self.area_ids.items()], bug.fields.get("ixArea") if bug else None) +
                select("ixPersonAssignedTo", self.PEOPLE, "1") +
                select("ixCategory", [("1", "Bug"), ("2", "Feature")], "1") +
                select("ixFixFor", [("1", "Undecided")], "1") + select("ixPriority", [("1", "1"), ("3", "3")], "3") +
                text_input("sDueDate") + text_input("sDueTime") + text_input("hrsCurrEstNew") +
                text_input("hrsElapsedNew") + hidden("dblTimeStamp", "39000.5") + hidden("fIEFileBrowse", "0") +
                hidden("idSubscriptionState", "1") + hidden("nFileCount", "0") + hidden("omitAtt", "0") +
                text_input("sComputer") + textarea("sEvent") + text_input("sVersion") +
                '<input type="submit" name="OK" value="OK"></form>' + release_notes)

    def answer(self, r):
        pre = r.value("pre")
        if pre == "preLogon":
            session = self.log_in(r.value("sPerson"), r.value("sPassword"))
            if session is None or (self.trial_id is not None and r.value("ID") != self.trial_id):
                return Reply("<p>Incorrect password or user name.</p>")
            return Reply('<a href="default.asp?pre=preLogOff">Log Off</a>', cookie=session)
        if not self.logged_in(r):
            return Reply('<form action="default.asp" method="post">' + hidden("pre", "preLogon") +
                         text_input("sPerson") + '<input type="password" name="sPassword"></form>')
        if pre == "preSearch":
            text = r.value("searchFor")
            rows = "".join(f'<tr><td><a href="default.asp?pg=pgEditBug&amp;command=edit&amp;ixBug={bug.number}">'
                           f'{bug.number}</a></td><td>{escape(bug.title)}</td></tr>' for bug in self.found(text))
            return Reply(f'<a href="default.asp?pg=pgList&amp;searchFor={urllib.parse.quote(text)}">List</a>'
                         f'<table>{rows}</table>')
        if r.value("pg") == "pgEditBug" and r.value("command") == "new":
            return Reply(self.bug_form(None))
        if r.value("pg") == "pgEditBug" and r.value("command") == "edit":
            bug = self.bugs.get(int(r.value("ixBug") or 0))
            return Reply(self.bug_form(bug) if bug else "<p>No such case.</p>")
        if pre == "preSubmitBug":
            token = r.value("sActionToken")
            projects = {n: p for p, n in self.project_ids.items()}
            if token not in self.action_tokens or r.value("ixProject") not in projects or (
                    r.value("command") == "new" and r.value("ixArea") not in self.area_ids.values()):
                return Reply("<p>Your changes could not be saved.</p>")
            self.action_tokens.discard(token)
            if r.value("command") == "new":
                bug = self.new_bug(projects[r.value("ixProject")], r.value("sTitle"), r.value("sEvent"), r)
                for number in range(1, int(r.value("nFileCount") or 0) + 1):
                    if f"File{number}" in r.files:
                        bug.attachments.append(r.files[f"File{number}"])
            else:
                bug = self.bugs.get(int(r.value("ixBug") or 0))
                if bug is None:
                    return Reply("<p>No such case.</p>")
                bug.title = r.value("sTitle")
                bug.updates.append({name: values[0] for name, values in r.form.items()})
            return Reply(f'<h1>Case {bug.number}</h1>'
                         f'<a href="default.asp?command=resolve&amp;ixBug={bug.number}">Resolve</a>')
        return Reply("<h1>Not Found</h1>", status=404)
