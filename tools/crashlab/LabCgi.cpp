// FaultraLabCgi: the crash lab as a web server runs it, through standard
// input and output or, as FaultraLabWinCgi, through the files named on its
// command line (see README.md). "kind=KIND" in the request's query raises
// that kind; any other request gets a page of the lab's own.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "crash/capture/ProgramKind.h"
#include "rtl/UnitTable.h"
#include "tools/crashlab/LabKinds.h"
#include "tools/crashlab/LabOptionsFile.h"
#include "tools/crashlab/LabWebPage.h"
#include "tools/crashlab/LabWebUnits.h"

namespace {

constexpr int kEndedByException = 1;
constexpr int kUsageError = 2;

std::string EnvironmentValue(const char* name) {
    char value[2048] = "";
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length < sizeof value ? value : "";
}

std::string SettingOf(const std::string& file, const char* section, const char* key) {
    char full[MAX_PATH] = "";
    GetFullPathNameA(file.c_str(), sizeof full, full, nullptr);
    char value[2048] = "";
    GetPrivateProfileStringA(section, key, "", value, sizeof value, full);
    return value;
}

const char kLabPageHeader[] = "Content-Type: text/html\r\n\r\n";

// Header and page in writes of their own: the page alone is the last page.
void WriteToStandardOutput(const std::string& page) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    WriteFile(output, kLabPageHeader, sizeof kLabPageHeader - 1, &written, nullptr);
    WriteFile(output, page.data(), static_cast<DWORD>(page.size()), &written, nullptr);
}

void WriteToFile(const std::string& path, const std::string& page) {
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fputs(kLabPageHeader, file);
        std::fwrite(page.data(), 1, page.size(), file);
        std::fclose(file);
    }
}

// Answers the request the web server handed the lab.
void Serve(const faultra::WebProgram& program, const std::vector<std::string>& arguments) {
    const bool fileScript = program.kind == faultra::WebProgramKind::FileScript;
    const std::string query =
        fileScript ? SettingOf(arguments[0], "CGI", "Query String") : EnvironmentValue("QUERY_STRING");
    if (const crashlab::LabKind* kind = crashlab::FindLabKind(crashlab::QueryValue(query, "kind")))
        return kind->raise();
    if (fileScript)
        WriteToFile(program.outputFile, crashlab::LabPage("FaultraLabCgi", query));
    else
        WriteToStandardOutput(crashlab::LabPage("FaultraLabCgi", query));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string optionsFile;
    if (arguments.size() >= 2 && arguments[arguments.size() - 2] == "--options") {
        optionsFile = arguments.back();
        arguments.resize(arguments.size() - 2);
    }
    const faultra::WebProgram program = faultra::RecogniseWebProgram(GetModuleHandleA(nullptr));
    if (program.kind == faultra::WebProgramKind::None) {
        std::fprintf(stderr,
                     "FaultraLabCgi: run by a web server: REQUEST_METHOD set (CGI), or a settings file, a content "
                     "file and an output file as arguments (WinCGI); [--options FILE] last\n");
        return kUsageError;
    }
    int status = 0;
    try {
        rtl::RunWithUnits(crashlab::kWebLabUnits, crashlab::kWebLabUnitCount, [&] {
            if (!optionsFile.empty()) crashlab::ApplyOptionsFile(optionsFile);
            Serve(program, arguments);
        });
    } catch (...) {
        // The runtime has answered the request with its error page.
        status = kEndedByException;
    }
    return status;
}
