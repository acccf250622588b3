// Files one report in a bug tracker as the web channels 4 to 6 would, for
// tracker-cases.py, which runs it against the trackers it starts.
// Usage: TrackerSubmit CHANNEL NAME=VALUE... with CHANNEL 4 (Bugzilla),
// 5 (FogBugz) or 6 (Mantis) and the names of TTrackerSubmission (field: one
// entry of the custom fields, repeatable, the four fixed entries last).
// Prints each notification, then "result N" and the last response's error.
#include <cstdio>
#include <map>
#include <string>

#include "crash/delivery/web/TrackerReport.h"

namespace {

class PrintingConnection : public faultra::THTTPConnectionBase {
public:
    using THTTPConnectionBase::THTTPConnectionBase;
    void Notify(faultra::THTTPNotify code, int value) override {
        std::printf("notify %d %d\n", static_cast<int>(code), value);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    faultra::TTrackerSubmission s;
    std::map<std::string, std::string*> names = {
        {"version", &s.version},   {"class", &s.exceptionClass}, {"message", &s.exceptionMessage},
        {"bugId", &s.bugId},       {"url", &s.baseAddress},      {"proxy", &s.proxyAddress},
        {"user", &s.user},         {"password", &s.password},    {"project", &s.project},
        {"category", &s.category}, {"assignee", &s.assignee},    {"attachment", &s.attachment},
    };
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals), value = argument.substr(equals + 1);
        if (name == "field") {
            s.customFields.push_back(value);
        } else if (names.count(name)) {
            *names[name] = value;
        } else {
            std::fprintf(stderr, "TrackerSubmit: unknown %s\n", argv[i]);
            return 2;
        }
    }
    const auto report =
        faultra::MakeTrackerReport(std::atoi(argv[1]), [](const std::string& url, const std::string& proxy) {
            return std::make_unique<PrintingConnection>(url, proxy);
        });
    try {
        faultra::THTTPResponse response;
        const auto result = report->Submit(s, response);
        std::printf("result %d\nerror %lu %s\n", static_cast<int>(result), response.errorCode,
                    response.errorText.c_str());
    } catch (const rtl::Exception& error) {
        std::printf("raised %s\n", error.message().c_str());
    }
    std::fflush(stdout);
    return 0;
}
