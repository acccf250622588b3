/*
 * Files a crash in Bugzilla by driving its web pages through the connection helper. It logs in,
 * searches the product for the bug identifier, then either enters a new bug with the archive
 * attached or updates the first bug found. Each step prepares a request, adds or copies form
 * fields from the page last received, sends it and checks the page that came back; a wrong page
 * ends the run with that step's result.
 */
#include "crash/delivery/web/BugzillaReport.h"

#include "crash/delivery/web/PageForms.h"

namespace faultra {

namespace {

// The version itself when the form offers it, else the one it has selected.
void AddVersion(THTTPConnectionBase& c, const std::string& version) {
    // Looks for an exact option of the version in the last page received, which is the bug form.
    if (c.Response().body.find("<option value=\"" + version + "\">") != std::string::npos) {
        c.AddField("version", version);
    } else {
        c.CopySelected("version");
    }
}

}  // namespace

TTrackerResult THTTPBugzillaSendReport::Run(THTTPConnectionBase& c, const TTrackerSubmission& s) {
    c.Notify(THTTPNotify::LoggingIn);
    c.Prepare("enter_bug.cgi", THTTPMethod::PostUrlEncoded);
    c.AddField("project", s.project);
    c.AddField("Bugzilla_login", s.user);
    c.AddField("Bugzilla_password", s.password);
    // The answer must pass PageIs with enter_bug.cgi and "relogin.cgi", or the login counts as
    // failed.
    if (!SendWithCustomFields(c, s) || !c.PageIs("enter_bug.cgi", "relogin.cgi")) return TTrackerResult::LoginFailed;

    c.Notify(THTTPNotify::Searching);
    c.Prepare("buglist.cgi", THTTPMethod::Get);
    c.AddField("query_format", "specific");
    c.AddField("order", "relevance desc");
    c.AddField("bug_status", "__all__");
    c.AddField("product", s.project);
    // Searches bugs of every status, most relevant first, so a closed bug with the same identifier
    // is found too.
    c.AddField("content", SearchText("", s.bugId));
    if (!SendWithCustomFields(c, s) || !c.PageIs("buglist.cgi", "href=\"query.cgi?")) {
        return TTrackerResult::SearchFailed;
    }
    const std::string list = c.Response().body;

    // No bug link in the list means no earlier report, so a new bug is entered.
    if (!Contains(list, "show_bug.cgi?id=")) {
        c.Notify(THTTPNotify::SelectingProject);
        c.Prepare("enter_bug.cgi", THTTPMethod::Get);
        c.AddField("product", s.project);
        if (!SendWithCustomFields(c, s) || !c.PageIs("enter_bug.cgi", "action=\"post_bug.cgi\"")) {
            return TTrackerResult::ProjectFailed;
        }
        const std::string form = c.Response().body;
        c.Prepare("post_bug.cgi", THTTPMethod::PostUrlEncoded);
        c.CopyInput("product");
        AddVersion(c, s.version);
        // The component comes from the selected option, else from an input, else from the first
        // entry of the page's components script array.
        std::string component = SelectedValue(form, "component").value_or(InputValue(form, "component").value_or(""));
        if (component.empty()) {
            const std::string marker = "components[0] = \"";
            const size_t at = form.find(marker);
            if (at != std::string::npos) {
                const size_t start = at + marker.size();
                // From components[0] = "Core" the text up to the next quote, Core, is taken.
                component = form.substr(start, form.find('"', start) - start);
            }
        }
        c.AddField("component", component);
        for (const char* name : {"rep_platform", "op_sys", "priority", "bug_severity", "target_milestone"}) {
            c.CopySelected(name);
        }
        c.CopyInput("bug_status");
        // With no assignee set, the bug is assigned to the user who logged in.
        c.AddField("assigned_to", s.assignee.empty() ? s.user : s.assignee);
        for (const char* name : {"qa_contact", "cc", "estimated_time", "deadline", "bug_file_loc"}) c.CopyInput(name);
        c.AddTitle("short_desc", s.version, s.exceptionClass, s.bugId);
        // The comment is the exception message joined with the submission's QX_ReproduceText
        // entry.
        c.AddField("comment", JoinTexts(s.exceptionMessage, Entry(s, "QX_ReproduceText")));
        for (const char* name : {"keywords", "dependson", "blocked"}) c.CopyInput(name);
        c.AddField("form_name", "enter_bug");
        c.CopySelected("bug_status");
        if (!SendWithCustomFields(c, s) || !c.PageIs("post_bug.cgi", "show_bug.cgi?id=")) {
            return TTrackerResult::InsertFailed;
        }
        const std::string bugPage = c.Response().body;
        c.Prepare("attachment.cgi", THTTPMethod::PostMultipart);
        // The new bug's number is read from the id input of the page that post_bug.cgi returned.
        c.AddField("bugid", InputValue(bugPage, "id").value_or(""));
        c.AddField("action", "insert");
        c.AddField("description", "FILE");
        c.AddField("contenttypemethod", "list");
        c.AddField("contenttypeselection", "application/octet-stream");
        c.AddField("contenttypeentry", "");
        for (int flag = 1; flag <= 4; ++flag) c.AddField("flag_type-" + std::to_string(flag), "X");
        c.AddField("comment", "");
        // With no archive path, the attachment is posted without a file.
        if (!s.attachment.empty()) c.AddFile("data", s.attachment);
        if (!SendWithCustomFields(c, s, true) || !c.PageIs("attachment.cgi", "attachment.cgi")) {
            return TTrackerResult::InsertFailed;
        }
        return TTrackerResult::Done;
    }

    c.Notify(THTTPNotify::Modifying);
    // The first link in the relevance-ordered list decides which bug is updated.
    const std::string number = NumberAfter(list, "show_bug.cgi?id=");
    c.Prepare("show_bug.cgi", THTTPMethod::Get);
    c.AddField("id", number);
    if (!SendWithCustomFields(c, s) || !(c.PageIs("show_bug.cgi", "name=\"form_name\"") ||
                                         c.PageIs("show_bug.cgi", "type=\"hidden\" id=\"component\"") ||
                                         c.PageIs("show_bug.cgi", "select id=\"component\" name=\"component\""))) {
        return TTrackerResult::UpdateFailed;
    }
    c.Prepare("process_bug.cgi", THTTPMethod::PostUrlEncoded);
    // When CopyCountedTitle declines, the run ends as Done without posting an update.
    if (!c.CopyCountedTitle("short_desc")) return TTrackerResult::Done;
    const std::string page = c.Response().body;
    // A bug whose page offers reopen is reported as closed and left unchanged.
    if (Contains(page, "value=\"reopen\"") || Contains(page, "value=\"reopened\"")) return TTrackerResult::BugClosed;
    // Most fields are copied from the bug's current page rather than set anew; the version may
    // still change through AddVersion.
    for (const char* name : {"delta_ts", "longdesclength", "id", "alias"}) c.CopyInput(name);
    c.AddField("bug_file_loc", InputValue(page, "bug_file_loc").value_or(""));
    for (const char* name : {"product", "component", "rep_platform", "op_sys"}) c.CopySelected(name);
    AddVersion(c, s.version);
    for (const char* name : {"priority", "bug_severity", "target_milestone"}) c.CopySelected(name);
    for (const char* name : {"newcc", "cc", "qa_contact", "status_whiteboard", "keywords"}) c.CopyInput(name);
    c.AddField("flag_type-6", "X");
    for (const char* name : {"requestee_type-6", "dependson", "blocked"}) c.CopyInput(name);
    c.CopyTextArea("comment");
    c.AddField("knob", "none");
    c.CopySelected("resolution");
    for (const char* name : {"dup_id", "assigned_to", "form_name"}) c.CopyInput(name);
    // Success is a page from process_bug.cgi that links back to the bug.
    if (!SendWithCustomFields(c, s, true) || !c.PageIs("process_bug.cgi", "show_bug.cgi?id=")) {
        return TTrackerResult::UpdateFailed;
    }
    return TTrackerResult::Done;
}

}  // namespace faultra
