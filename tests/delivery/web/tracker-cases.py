#!/usr/bin/python3
"""The tracker channels (TrackerSubmit.exe: the submission inputs from the
options, the submission, the handling of its result) against the tracker
stand-ins of trackers.py on loopback; the bugs they keep are read back and
judged. Run inside in-loopback-namespace.sh.
Usage: tracker-cases.py SUBMIT_EXE SCRATCH_FOLDER"""
import os
import random
import subprocess
import sys

from peers import Cases, windows_path
from trackers import Bugzilla, FogBugz, Mantis

submit_exe = sys.argv[1]
cases = Cases(sys.argv[2])
scratch, check = cases.folder, cases.check


random.seed(2929)
archive = scratch / "BugReport.zip"
archive.write_bytes(bytes(random.randrange(256) for _ in range(50_000)))

FACTS = dict(version="1.2.0.0", **{"class": "EExample"}, message="Falha ao gravar a tabela Clientes.",
             bugId="3F2A", osType="Windows 7", osBuild="7601", steps="Abrir o caixa e fechar o dia")
TITLE = "[v1.2.0.0 - {}]: EExample (3F2A)"
DETAILS = "Falha ao gravar a tabela Clientes.\r\n\r\n---\r\n\r\nAbrir o caixa e fechar o dia"
BUG_CLOSED = "These BUG is just closed.\\r\\nContact the program support to obtain an update.|Information."


def failed(text):
    return f'warning {text}\\r\\n\\r\\nError Code: 0\\r\\nError Message: ""'


class Outcome:
    def __init__(self, lines):
        self.lines = lines
        self.positions = [int(line.split(" ")[1]) for line in lines if line.startswith("position ")]
        self.statuses = [int(line.split(" ")[1]) for line in lines if line.startswith("status ")]
        self.warnings = [line for line in lines if line.startswith("warning ")]
        self.informed = [line[len("inform "):] for line in lines if line.startswith("inform ")]
        last = lines[-1].split(" ") if lines else []
        self.delivered = last[:1] == ["delivered"] and last[1] == "1"
        self.suppressed = last[:1] == ["delivered"] and last[3] == "1"

    def __repr__(self):
        return repr(self.lines[-12:])


def submit(channel, tracker, options=None, **values):
    settings = dict(WebAddress=tracker.address, WebServerPort=tracker.port, TrackerLogin=tracker.USER,
                    TrackerLoginPassword=tracker.PASSWORD, TrackerProjectName="Mendora",
                    TrackerCategoryName="Geral")
    settings.update(options or {})
    options_file = scratch / "tracker.options"
    options_file.write_text("".join(f"{name} = {value}\n" for name, value in settings.items()), encoding="utf-8")
    arguments = dict(FACTS, attachment=windows_path(archive), field=["Loja=12", "Cliente=Farmácia Central"])
    arguments.update(values)
    args = ["wine", submit_exe, str(channel), windows_path(options_file)]
    for name, value in arguments.items():
        for one in value if isinstance(value, list) else [value]:
            args.append(f"{name}={one}")
    done = subprocess.run(args, capture_output=True, timeout=120, stdin=subprocess.DEVNULL,
                          env=dict(os.environ, WINEDEBUG="-all"))
    return Outcome(done.stdout.decode("cp1252").splitlines())


def requests_posted(tracker, start):
    return [r for r in tracker.requests[start:] if r.method == "POST"]


# The pages each tracker is made to fail: its search list, its new bug, its update.
BROKEN = {"Mantis": ("view_all_bug_page.php", "bug_report.php", "bug_update.php"),
          "Bugzilla": ("buglist.cgi", "post_bug.cgi", "process_bug.cgi"),
          "FogBugz": ("preSearch", "preSubmitBug new", "preSubmitBug edit")}
PROJECTS = {"Mendora": ["Geral", "Tabelas"], "Farmácia Caixa": ["Geral"]}
for name, channel, make, attachment_page in [("Mantis", 6, Mantis, "bug_report.php"),
                                              ("Bugzilla", 4, Bugzilla, "attachment.cgi"),
                                              ("FogBugz", 5, FogBugz, "default.asp")]:
    with make(PROJECTS) as tracker:
        # The first report files a bug with the archive, the details, the
        # custom fields; the fixed entries of the field list are not posted.
        outcome = submit(channel, tracker)
        bugs = list(tracker.bugs.values())
        check(f"{name} files a bug", outcome.delivered and not outcome.warnings and len(bugs) == 1 and
              bugs[0].title == TITLE.format(1) and bugs[0].project == "Mendora", (outcome, bugs))
        if bugs:
            bug = bugs[0]
            check(f"{name} attaches the archive", bug.attachments == [("BugReport.zip", archive.read_bytes())],
                  [(n, len(b)) for n, b in bug.attachments])
            expected_text = "Falha ao gravar a tabela Clientes." if name == "Mantis" else DETAILS
            check(f"{name} details", bug.description == expected_text, bug.description)
            # Redirects are followed without fields: the posts and their own gets carry them.
            every_request = [r for r in tracker.requests if r.method == "POST" or r.query.get("Loja")]
            check(f"{name} custom fields on every request", len(every_request) >= 4 and all(
                (r.form.get("Loja") or r.query.get("Loja")) == ["12"] and
                (r.form.get("Cliente") or r.query.get("Cliente")) == ["Farmácia Central"] and
                not any(k.startswith("QX_") or k == "FogBugzTrialID" for k in list(r.form) + list(r.query))
                for r in every_request), [(r.page, r.form, r.query) for r in every_request][:3])
            if name == "Mantis":
                check("Mantis form fields", bug.fields.get("os") == "Windows 7" and
                      bug.fields.get("os_build") == "7601" and bug.fields.get("build") == "1.2.0.0" and
                      bug.fields.get("steps_to_reproduce") == "Abrir o caixa e fechar o dia" and
                      bug.fields.get("category") == "1" and bug.fields.get("severity") == "50", bug.fields)
            if name == "Bugzilla":
                check("Bugzilla form fields", bug.fields.get("component") == "Geral" and
                      bug.fields.get("version") == "1.2.0.0" and bug.fields.get("assigned_to") == tracker.USER,
                      bug.fields)
            if name == "FogBugz":
                check("FogBugz form fields", bug.fields.get("sVersion") == "1.2.0.0" and
                      bug.fields.get("nFileCount") == "1" and bug.fields.get("ixArea") ==
                      tracker.area_ids["Mendora: Geral"] and "ID" not in tracker.requests[0].form, bug.fields)
        check(f"{name} progress", outcome.positions == sorted(outcome.positions) and outcome.positions[-1] == 100
              and outcome.statuses[:3] == [114, 115, 113] and outcome.statuses[-3:] == [117, 121, 122]
              and 119 in outcome.statuses and "close" in outcome.lines, outcome)

        # The same fault again counts in the title; nothing is attached twice.
        for count in (2, 3):
            outcome = submit(channel, tracker)
            bugs = list(tracker.bugs.values())
            check(f"{name} counts occurrence {count}", outcome.delivered and len(bugs) == 1 and
                  bugs[0].title == TITLE.format(count) and len(bugs[0].attachments) == 1 and
                  len(bugs[0].updates) == count - 1 and 120 in outcome.statuses, (outcome, bugs))
        # Another fault is another bug; the project's other bugs stay as they were.
        outcome = submit(channel, tracker, bugId="77C1")
        check(f"{name} another fault", outcome.delivered and len(tracker.bugs) == 2 and
              tracker.bugs[2].title == "[v1.2.0.0 - 1]: EExample (77C1)" and
              tracker.bugs[1].title == TITLE.format(3), list(tracker.bugs.values()))

        # Names of the options go to the tracker in its own character set.
        outcome = submit(channel, tracker, dict(TrackerProjectName="Farmácia Caixa"), bugId="0A0A")
        check(f"{name} project with an accent", outcome.delivered and len(tracker.bugs) == 3 and
              tracker.bugs[3].project == "Farmácia Caixa", (outcome, list(tracker.bugs.values())[2:]))

        # A resolved or closed bug is not reopened nor counted: the user is
        # told (when the progress window was shown) and the report counts as delivered.
        for status in ("resolved", "closed"):
            tracker.bugs[1].status = status
            start = len(tracker.requests)
            outcome = submit(channel, tracker)
            check(f"{name} {status} bug left alone", outcome.delivered and outcome.suppressed and
                  outcome.informed == [BUG_CLOSED] and not outcome.warnings and
                  tracker.bugs[1].title == TITLE.format(3) and len(tracker.bugs[1].updates) == 2 and
                  len(tracker.bugs) == 3 and not any(r.page in ("bug_update.php", "process_bug.cgi") or
                                                     r.value("pre") == "preSubmitBug"
                                                     for r in requests_posted(tracker, start)), outcome)
        outcome = submit(channel, tracker, window="0")
        check(f"{name} closed bug without a window", outcome.delivered and not outcome.suppressed and
              not outcome.informed, outcome)
        tracker.bugs[1].status = "open"

        # A counter at its limit is left so; the report counts as delivered.
        tracker.bugs[1].title = TITLE.format(9999)
        start = len(tracker.requests)
        outcome = submit(channel, tracker)
        check(f"{name} counter at its limit", outcome.delivered and tracker.bugs[1].title == TITLE.format(9999) and
              len(tracker.bugs[1].updates) == 2 and len(requests_posted(tracker, start)) == (
                  1 if name != "Mantis" else 3), (outcome, [r.page for r in requests_posted(tracker, start)]))

        tracker.bugs[1].title = TITLE.format(3)

        # Failures: each step's code and message in the warning, and no bug changed.
        search_page, insert_page, update_page = BROKEN[name]
        for case, options, broken, bug_id, text in [
            ("wrong password", dict(TrackerLoginPassword="errada"), None, "3F2A", "Invalid login request."),
            ("project missing", dict(TrackerProjectName="Nenhum"), None, "0001",
             "Invalid insert request." if name == "FogBugz" else "Invalid selection request."),
            ("search page unreadable", {}, search_page, "3F2A", "Invalid search request."),
            ("insert refused", {}, insert_page, "0002", "Invalid insert request."),
            ("update refused", {}, update_page, "3F2A", "Invalid modify request."),
        ] + ([("category missing", dict(TrackerCategoryName="Nenhuma"), None, "0003", "Invalid insert request.")]
             if name != "Bugzilla" else []):
            tracker.broken = {broken}
            before = {number: (bug.title, len(bug.attachments)) for number, bug in tracker.bugs.items()}
            outcome = submit(channel, tracker, options, bugId=bug_id)
            tracker.broken = set()
            check(f"{name} {case}", not outcome.delivered and outcome.warnings == [failed(text)] and
                  {number: (bug.title, len(bug.attachments)) for number, bug in tracker.bugs.items()} == before,
                  outcome)

# Nothing listening: the login's request fails with the library's error.
with Mantis(PROJECTS) as gone:
    pass
outcome = submit(6, gone)
check("tracker unreachable", not outcome.delivered and outcome.warnings == [
    'warning Invalid login request.\\r\\n\\r\\nError Code: 12029\\r\\n'
    'Error Message: "The attempt to connect to the server failed."'], outcome)

cases.finish()
