/*
 * Files a crash report in a web tracker by walking its form pages on one connection: log in,
 * select the project, search for the bug's text, then either file a new bug or update the one
 * found. Each step prepares a request, copies values from the form on the page the previous step
 * returned, sends it with the custom fields, and checks that the answer is the expected page
 * carrying an expected marker. The first failed check ends the run with the result that names its
 * step. The steps must run in this order because each copies from the page the one before
 * returned.
 */
#include "crash/delivery/web/MantisReport.h"

#include <windows.h>

#include "crash/delivery/web/PageForms.h"

namespace faultra {

namespace {

// Converts text in the ANSI code page to UTF-8 by way of UTF-16; empty text, or a conversion that
// fails and reports 0 characters, gives an empty string.
std::string Utf8(const std::string& text) {
    const int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring unicode(wide, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), unicode.data(), wide);
    const int size = WideCharToMultiByte(CP_UTF8, 0, unicode.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string utf8(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, unicode.data(), wide, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

}  // namespace

TTrackerResult THTTPMantisSendReport::Run(THTTPConnectionBase& c, const TTrackerSubmission& s) {
    // Project, category and assignee are converted because they are matched against page text and
    // option labels; the steps to reproduce are taken by Entry from the submission, where
    // TrackerSubmission stored them as a custom field.
    const std::string project = Utf8(s.project), category = Utf8(s.category), assignee = Utf8(s.assignee);
    const std::string reproduce = Entry(s, "QX_ReproduceText");

    c.Notify(THTTPNotify::LoggingIn);
    c.Prepare("login.php", THTTPMethod::PostUrlEncoded);
    c.AddField("return", "login_select_proj_page.php");
    c.AddField("username", s.user);
    c.AddField("password", s.password);
    // Login is judged only by the page answered: it must be the project selection page and hold a
    // project_id field.
    if (!SendWithCustomFields(c, s) || !c.PageIs("login_select_proj_page.php", "name=\"project_id\"")) {
        return TTrackerResult::LoginFailed;
    }

    c.Notify(THTTPNotify::SelectingProject);
    c.Prepare("set_project.php", THTTPMethod::PostUrlEncoded);
    c.CopyOption("project_id", project);
    // The project counts as selected when the next page lists its name as an option label, either
    // straight after the tag's '>' or after a blank.
    if (!SendWithCustomFields(c, s) || !(c.PageIs("my_view_page.php", ">" + project + "</option>") ||
                                         c.PageIs("my_view_page.php", " " + project + "</option>"))) {
        return TTrackerResult::ProjectFailed;
    }

    c.Notify(THTTPNotify::Searching);
    c.Prepare("view_all_set.php?f=3", THTTPMethod::PostUrlEncoded);
    c.AddField("type", "1");
    c.AddField("page_number", "1");
    c.AddField("view_type", "simple");
    c.AddField("search", SearchText(s.exceptionClass, s.bugId));
    if (!SendWithCustomFields(c, s) || !(c.PageIs("view_all_bug_page.php", "name=\"reset_query_button\"") ||
                                         c.PageIs("view_all_bug_page.php", "name=\"source_query_id\""))) {
        return TTrackerResult::SearchFailed;
    }
    // Copied now because each later send replaces the response.
    const std::string list = c.Response().body;

    // No edit link of either kind in the result list means no matching bug, so a new one is filed.
    if (!Contains(list, "bug_update_page.php?bug_id=") && !Contains(list, "bug_update_advanced_page.php?bug_id=")) {
        // The report form is fetched first so that its inputs, ids and token can be copied into
        // the post.
        c.Prepare("bug_report_advanced_page.php", THTTPMethod::Get);
        if (!SendWithCustomFields(c, s) || !c.PageIs("bug_report_advanced_page.php", "name=\"file\" type=\"file\"")) {
            return TTrackerResult::InsertFailed;
        }
        c.Prepare("bug_report.php", THTTPMethod::PostMultipart);
        c.CopyInput("m_id");
        c.CopyInput("project_id");
        c.CopyOption("handler_id", assignee);
        c.CopyOption("category", category);
        c.AddField("reproducibility", "10");
        c.CopySelected("severity");
        c.CopySelected("priority");
        c.CopyInput("platform");
        c.AddField("os", Entry(s, "QX_OSType"));
        c.AddField("os_build", Entry(s, "QX_OSBuild"));
        c.AddField("build", s.version);
        c.AddTitle("summary", s.version, s.exceptionClass, s.bugId);
        c.AddField("description", s.exceptionMessage);
        c.AddField("steps_to_reproduce", reproduce);
        c.AddField("additional_info", "");
        c.AddField("view_state", "10");
        c.CopyInput("report_stay");
        c.CopyInput("bug_report_token");
        if (!s.attachment.empty()) c.AddFile("file", s.attachment);
        if (!SendWithCustomFields(c, s, true) || !c.PageIs("bug_report.php", "href=\"view.php?id=")) {
            return TTrackerResult::InsertFailed;
        }
        return TTrackerResult::Done;
    }

    c.Notify(THTTPNotify::Modifying);
    // The bug number comes from the first simple edit link, or from the first advanced one when
    // the list has none.
    std::string number = NumberAfter(list, "bug_update_page.php?bug_id=");
    if (!Contains(list, "bug_update_page.php?bug_id="))
        number = NumberAfter(list, "bug_update_advanced_page.php?bug_id=");
    c.Prepare("bug_update_page.php", THTTPMethod::Get);
    c.AddField("bug_id", number);
    if (!SendWithCustomFields(c, s) || !c.PageIs("bug_update_page.php", "name=\"severity\"")) {
        return TTrackerResult::UpdateFailed;
    }
    c.Prepare("bug_update.php", THTTPMethod::PostUrlEncoded);
    // When CopyCountedTitle answers false, the bug is left untouched and the run still counts as
    // done.
    if (!c.CopyCountedTitle("summary")) return TTrackerResult::Done;
    const std::string page = c.Response().body;
    const std::string status = SelectedValue(page, "status").value_or(InputValue(page, "status").value_or(""));
    // Statuses 80 and 90 end the run as BugClosed without posting an update.
    if (status == "80" || status == "90") return TTrackerResult::BugClosed;
    c.AddField("bug_id", number);
    c.CopyInput("update_mode");
    // The bug's current choices and texts are posted back as the page shows them, so fields the
    // report does not set keep their values.
    for (const char* name : {"category", "severity", "reproducibility", "reporter_id", "view_state", "handler_id",
                             "priority", "resolution"}) {
        c.CopySelected(name);
    }
    for (const char* name : {"description", "additional_information", "bugnote_text"}) c.CopyTextArea(name);
    c.AddField("build", s.version);
    c.CopyInput("bug_update_token");
    if (!SendWithCustomFields(c, s, true) ||
        !(c.PageIs("bug_update.php", "href=\"view.php?id=") || c.PageIs("view.php", "href=\"view.php?id="))) {
        return TTrackerResult::UpdateFailed;
    }
    return TTrackerResult::Done;
}

}  // namespace faultra
