// Files one report in a bug tracker as the web channels 4 to 6 do, for
// tracker-cases.py, which runs it against the trackers it starts.
// Usage: TrackerSubmit CHANNEL OPTIONS_FILE NAME=VALUE... with CHANNEL 4
// (Bugzilla), 5 (FogBugz) or 6 (Mantis), an options text (the module data
// builder's format) and the names of TTrackerFacts, "attachment", "field"
// (one entry of the custom-web-fields event, repeatable) and "window" (0:
// no send-progress window). Prints what the send-progress window and the
// warnings are told, then "delivered D suppressed S".
#include <cstdio>
#include <map>
#include <string>

#include "crash/config/FileAccess.h"
#include "crash/config/ModuleOptions.h"
#include "crash/config/OptionsSource.h"
#include "crash/config/OptionsStream.h"
#include "crash/delivery/web/TrackerDelivery.h"

namespace {

// One line: line breaks escaped.
std::string Line(const std::string& text) {
    std::string line;
    for (const char c : text) line += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    return line;
}

class PrintedDelivery : public faultra::TTrackerDelivery {
public:
    explicit PrintedDelivery(bool window) : window_(window) {}
    void Status(int textNumber) override { std::printf("status %d\n", textNumber); }
    void Position(int percent) override { std::printf("position %d\n", percent); }
    bool ProgressWindowShown() const override { return window_; }
    void CloseProgressWindow() override { std::printf("close\n"); }
    void Warning(const std::string& text) override { std::printf("warning %s\n", Line(text).c_str()); }
    void Inform(const std::string& text, const std::string& caption) override {
        std::printf("inform %s|%s\n", Line(text).c_str(), caption.c_str());
    }

private:
    bool window_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    faultra::TFaultraModuleOptions options("TrackerSubmit.exe");
    try {
        const auto source = faultra::ParseOptionsSource(faultra::ReadWholeFile(argv[2]));
        faultra::ByteWriter stream;
        faultra::WriteOptionValues(stream, source.values, source.filters);
        faultra::ByteReader reader(stream.Data());
        faultra::SetOptionsStreamVersion(faultra::CurrentDataVersion);
        options.LoadFromStream(reader);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "TrackerSubmit: %s\n", error.what());
        return 2;
    }
    faultra::TTrackerFacts facts;
    std::string attachment, window = "1";
    std::vector<std::string> fields;
    std::map<std::string, std::string*> names = {
        {"version", &facts.version},      {"class", &facts.exceptionClass}, {"message", &facts.exceptionMessage},
        {"bugId", &facts.bugId},          {"osType", &facts.osType},        {"osBuild", &facts.osBuild},
        {"steps", &facts.reproduceSteps}, {"attachment", &attachment},      {"window", &window},
    };
    for (int i = 3; i < argc; ++i) {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals), value = argument.substr(equals + 1);
        if (name == "field") {
            fields.push_back(value);
        } else if (names.count(name)) {
            *names[name] = value;
        } else {
            std::fprintf(stderr, "TrackerSubmit: unknown %s\n", argv[i]);
            return 2;
        }
    }
    PrintedDelivery delivery(window != "0");
    const auto outcome = faultra::SubmitToTracker(
        std::atoi(argv[1]), faultra::TrackerSubmission(options, facts, attachment, fields), options, delivery);
    std::printf("delivered %d suppressed %d\n", outcome.delivered, outcome.suppressResultMessage);
    std::fflush(stdout);
    return 0;
}
