/*
 * Classifies how a web server runs this program. The cases, checked in this order, are a DLL
 * exporting HttpExtensionProc, a console program with REQUEST_METHOD set, or a GUI program whose
 * first argument is a small WinCGI settings file with an existing output file. The first match
 * wins. ThisWebProgram computes the answer once and keeps it in a function-local static.
 */
#include "crash/capture/ProgramKind.h"

#include <cstdlib>

#include "crash/capture/RuntimeState.h"

namespace faultra {
namespace {

constexpr DWORD kLargestSettingsFile = 102400;

// Finds the NT headers at the offset the DOS header gives; only the file header's flags and the
// optional header's Subsystem are read.
const IMAGE_NT_HEADERS32* HeadersOf(HMODULE module) {
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
}

bool IsServerExtension(HMODULE module) {
    return module && (HeadersOf(module)->FileHeader.Characteristics & IMAGE_FILE_DLL) &&
           GetProcAddress(module, "HttpExtensionProc");
}

// A missing or null argument gives an empty string, so callers only need to test for emptiness.
std::string Argument(int index) { return index < __argc && __argv[index] ? __argv[index] : ""; }

bool Exists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The profile routines look for a name without a folder in the system
// folder: the settings file is read by its full path.
std::string FullPath(const std::string& path) {
    char full[MAX_PATH] = "";
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // An empty result covers both a failure and a full path that does not fit in MAX_PATH.
    return length && length < sizeof full ? full : "";
}

std::string SettingOf(const std::string& file, const char* section, const char* key) {
    char value[MAX_PATH] = "";
    // A missing key yields the empty default, which callers treat as not set.
    GetPrivateProfileStringA(section, key, "", value, sizeof value, file.c_str());
    return value;
}

// The first argument names a settings file of a web request, small enough
// to be one, whose output file exists.
bool IsFileScript(std::string& outputFile) {
    const std::string named = Argument(1);
    // Names containing wildcards, directories and missing files are rejected before the size
    // check.
    if (named.empty() || named.find_first_of("*?") != std::string::npos || !Exists(named)) return false;
    WIN32_FILE_ATTRIBUTE_DATA facts{};
    // A file of 4 GiB or more, or larger than 102400 bytes, is not taken for a settings file.
    if (!GetFileAttributesExA(named.c_str(), GetFileExInfoStandard, &facts) || facts.nFileSizeHigh != 0 ||
        facts.nFileSizeLow > kLargestSettingsFile)
        return false;
    const std::string settings = FullPath(named);
    // A Request Method entry in the CGI section marks the file as a web request's settings.
    if (settings.empty() || SettingOf(settings, "CGI", "Request Method").empty()) return false;
    // A third argument, when present, names the output file; otherwise the file's System section
    // supplies it.
    outputFile = Argument(3);
    if (outputFile.empty()) outputFile = SettingOf(settings, "System", "Output File");
    return !outputFile.empty() && Exists(outputFile);
}

}  // namespace

bool IsConsoleProgram() {
    return HeadersOf(GetModuleHandleA(nullptr))->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI;
}

WebProgram RecogniseWebProgram(HMODULE runtimeModule) {
    WebProgram program;
    if (IsServerExtension(runtimeModule))
        program.kind = WebProgramKind::ServerExtension;
    else if (IsConsoleProgram() && GetEnvironmentVariableA("REQUEST_METHOD", nullptr, 0) > 0)
        program.kind = WebProgramKind::StandardOutputScript;
    else if (!IsConsoleProgram() && IsFileScript(program.outputFile))
        program.kind = WebProgramKind::FileScript;
    return program;
}

const WebProgram& ThisWebProgram() {
    // The program is recognised on the first call only, and the result is reused afterwards.
    static const WebProgram program = RecogniseWebProgram(Runtime().thisModule);
    return program;
}

bool IsWebProgram() { return ThisWebProgram().kind != WebProgramKind::None; }

}  // namespace faultra
