/*
 * Submits a crash to a FogBugz tracker by driving its web pages the way a browser would, through
 * one THTTPConnectionBase. Run logs in, then searches for the exception. It then either fills the
 * new-bug form or edits the first bug found. Each form is built from values copied out of the page
 * fetched just before it. Each step's success is judged by which page came back and what text it
 * holds, and each failing step maps to its own TTrackerResult.
 */
#include "crash/delivery/web/FogBugzReport.h"

#include "crash/delivery/web/PageForms.h"

namespace faultra {

namespace {

// Where the bug form of the page is posted, with the page's action token.
std::string FormTarget(const std::string& page) {
    // The token runs from just after the marker to the next double quote, so a page holding
    // sActionToken=k9" gives default.asp?pre=preSubmitBug&sActionToken=k9. Without the marker, the
    // form is posted with no token.
    const std::string marker = "sActionToken=";
    const size_t at = page.find(marker);
    if (at == std::string::npos) return "default.asp?pre=preSubmitBug";
    const size_t start = at + marker.size();
    return "default.asp?pre=preSubmitBug&sActionToken=" + page.substr(start, page.find('"', start) - start);
}

}  // namespace

TTrackerResult THTTPFogBugzSendReport::Run(THTTPConnectionBase& c, const TTrackerSubmission& s) {
    c.Notify(THTTPNotify::LoggingIn);
    c.Prepare("default.asp", THTTPMethod::PostUrlEncoded);
    c.AddField("pre", "preLogon");
    c.AddField("sPerson", s.user);
    c.AddField("sPassword", s.password);
    c.AddField("fRememberPassword", "0");
    // An optional trial identifier from the submission's entries is sent only when it is not
    // empty.
    const std::string trial = Entry(s, "FogBugzTrialID");
    if (!trial.empty()) c.AddField("ID", trial);
    // A logon counts as successful only when the answer is default.asp and contains pre=preLogOff.
    if (!SendWithCustomFields(c, s) || !c.PageIs("default.asp", "pre=preLogOff")) return TTrackerResult::LoginFailed;

    c.Notify(THTTPNotify::Searching);
    c.Prepare("default.asp", THTTPMethod::Get);
    c.AddField("pre", "preSearch");
    c.AddField("pg", "pgList");
    c.AddField("pgBack", "pgSearch");
    c.AddField("search", "1");
    c.AddField("bAlsoSearchClosedBugs", "ON");
    c.AddField("searchFor", SearchText(s.exceptionClass, s.bugId));
    if (!SendWithCustomFields(c, s) || !c.PageIs("default.asp", "searchFor=")) return TTrackerResult::SearchFailed;
    const std::string list = c.Response().body;

    // When the search result holds neither an edit-bug link nor a bug view link, the crash is
    // taken as new and a bug is created; otherwise the first listed bug is updated.
    if (!Contains(list, "default.asp?pg=pgeditbug") && !Contains(list, "default.asp?pgx=EV&amp;ixBug=")) {
        c.Notify(THTTPNotify::SelectingProject);
        c.Prepare("default.asp", THTTPMethod::Get);
        c.AddField("command", "new");
        c.AddField("pg", "pgEditBug");
        if (!SendWithCustomFields(c, s) || !c.PageIs("default.asp")) return TTrackerResult::InsertFailed;
        // The form is posted to the address named by the new-bug page, with its action token, and
        // the hidden inputs below come from that same page.
        c.Prepare(FormTarget(c.Response().body), THTTPMethod::PostMultipart);
        for (const char* name : {"command", "dtTimeStamp", "ixBug", "ixBugEventLatest", "ixPersonLastOwner",
                                 "ixDiscussTopic", "ixScreenshot", "sOriginalTitle"}) {
            c.CopyInput(name);
        }
        c.AddTitle("sTitle", s.version, s.exceptionClass, s.bugId);
        c.AddField("sEvent", JoinTexts(s.exceptionMessage, Entry(s, "QX_ReproduceText")));
        c.CopyOption("ixProject", s.project);
        // Areas are matched by option text made of project and category, e.g. Tools: Crash.
        c.CopyOption("ixArea", s.project + ": " + s.category);
        if (!s.assignee.empty()) {
            c.CopyOption("ixPersonAssignedTo", s.assignee);
        } else {
            // Without a named assignee, the person the page has preselected is kept.
            c.CopySelected("ixPersonAssignedTo");
        }
        c.CopySelected("ixCategory");
        c.CopySelected("ixFixFor");
        c.AddField("ixPriority", "1");
        c.CopyInput("sDueDate");
        c.CopyInput("sDueTime");
        c.AddField("hrsCurrEstNew", "");
        for (const char* name : {"hrsElapsedNew", "omitAtt", "fIEFileBrowse"}) c.CopyInput(name);
        c.AddField("sVersion", s.version);
        c.CopyInput("sComputer");
        c.CopyInput("dblTimeStamp");
        // The file count is 1 only when an attachment path is given, matching the File1 part added
        // next.
        c.AddField("nFileCount", s.attachment.empty() ? "0" : "1");
        if (!s.attachment.empty()) c.AddFile("File1", s.attachment);
        if (!SendWithCustomFields(c, s, true) || !c.PageIs("default.asp", "command=resolve")) {
            return TTrackerResult::InsertFailed;
        }
        return TTrackerResult::Done;
    }

    c.Notify(THTTPNotify::Modifying);
    // The number after the first ixBug= in the result list picks the bug to edit.
    const std::string number = NumberAfter(list, "ixBug=");
    c.Prepare("default.asp", THTTPMethod::Get);
    c.AddField("pg", "pgEditBug");
    c.AddField("command", "edit");
    c.AddField("ixBug", number);
    if (!SendWithCustomFields(c, s) || !c.PageIs("default.asp", "name=\"OK\"")) return TTrackerResult::UpdateFailed;
    const std::string page = c.Response().body;
    c.Prepare(FormTarget(page), THTTPMethod::PostMultipart);
    // When the title's counter has reached its limit, nothing is posted and the run counts as
    // done.
    if (!c.CopyCountedTitle("sTitle")) return TTrackerResult::Done;
    // A release-notes link on the edit page marks the bug as closed, and the bug is left
    // untouched.
    if (Contains(page, "default.asp?pg=pgEditReleaseNotes")) return TTrackerResult::BugClosed;
    c.CopyInput("command");
    c.CopyInput("dtTimeStamp");
    c.AddField("ixBug", number);
    for (const char* name :
         {"ixBugEventLatest", "ixPersonLastOwner", "ixDiscussTopic", "ixScreenshot", "sOriginalTitle", "sEvent"}) {
        c.CopyInput(name);
    }
    // Project, area, assignee and the other settings keep whatever the edit page currently shows.
    for (const char* name : {"ixProject", "ixArea", "ixPersonAssignedTo", "ixCategory", "ixFixFor", "ixPriority"}) {
        c.CopySelected(name);
    }
    for (const char* name : {"sDueDate", "sDueTime", "hrsCurrEstNew", "hrsElapsedNew", "dblTimeStamp", "fIEFileBrowse",
                             "idSubscriptionState", "nFileCount", "omitAtt", "sComputer"}) {
        c.CopyInput(name);
    }
    c.CopyTextArea("sEvent");
    c.AddField("sVersion", s.version);
    if (!SendWithCustomFields(c, s, true) || !c.PageIs("default.asp", "command=resolve")) {
        return TTrackerResult::UpdateFailed;
    }
    return TTrackerResult::Done;
}

}  // namespace faultra
