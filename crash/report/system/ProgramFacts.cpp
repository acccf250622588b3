/*
 * Builds the report's program items: the name and description and the version of the running
 * executable, the arguments of a command line, and the build date in local time.
 */
#include "crash/report/system/ProgramFacts.h"

#include "base/PathPieces.h"
#include "base/PlainText.h"
#include "crash/config/TimeTexts.h"
#include "crash/debuginfo/modules/FileFacts.h"

namespace faultra {
namespace {

std::string ProgramPath() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string text = path;
    // Removes every ".vshost" (7 characters), so "App.vshost.exe" becomes "App.exe" and the facts
    // are read from that file.
    for (size_t at; (at = text.find(".vshost")) != std::string::npos;) text.erase(at, 7);
    return text;
}

}  // namespace

std::string ProgramNameAndDescription() {
    const std::string path = ProgramPath();
    const std::string description = base::Trimmed(ReadModuleFileFacts(path).description);
    // For example "App.exe - (Sample tool)", or just "App.exe" when the description is blank after
    // trimming.
    return base::FileNameOf(path) + (description.empty() ? "" : " - (" + description + ")");
}

std::string ProgramVersion() { return ReadModuleFileFacts(ProgramPath()).version; }

std::string CommandLineParameters(const std::string& commandLine) {
    // The program's name is the first word, or what the first pair of quotes holds.
    const std::string line = base::Trimmed(commandLine);
    size_t end = 0;
    // A quoted name ends after its closing quote, so "\"C:\\a b\\x.exe\" -v" gives "-v". A name
    // with no closing quote takes the whole line and leaves no arguments.
    if (!line.empty() && line.front() == '"') {
        end = line.find('"', 1);
        end = end == std::string::npos ? line.size() : end + 1;
    } else {
        end = line.find_first_of(" \t");
        if (end == std::string::npos) end = line.size();
    }
    return base::Trimmed(line.substr(end));
}

std::string CompilationDate(double buildStampUtc) {
    if (buildStampUtc == 0) return {};
    const int offset = CurrentUtcOffsetMinutes();
    // The stamp counts days, so the offset in minutes is divided by 1440: an offset of 120 adds
    // 0.0833 of a day.
    return FormatReportDate(SystemTimeOf(buildStampUtc + offset / 1440.0), offset);
}

}  // namespace faultra
