/*
 * Finds the dialogs' settings file and reads and writes single values in it through the Windows
 * profile functions. Every call looks the file up again. When the path is empty, reads give their
 * fallback and writes do nothing.
 */
#include "crash/dialogs/DialogSettings.h"

#include <windows.h>

#include <cstdlib>

#include "crash/config/LogFilePath.h"

namespace faultra {

std::string DialogSettingsFile() {
    std::string path = "FaultraLog.ini";
    if (!CheckPathWithFallback(path, false, false)) return {};
    // The profile functions look for a bare name in the Windows folder.
    char full[MAX_PATH] = "";
    if (GetFullPathNameA(path.c_str(), sizeof full, full, nullptr) == 0) return {};
    return full;
}

std::string ReadDialogSetting(const char* section, const char* key, const char* fallback) {
    const std::string file = DialogSettingsFile();
    if (file.empty()) return fallback;
    char value[2048] = "";
    // Values longer than 2047 characters come back cut off.
    GetPrivateProfileStringA(section, key, fallback, value, sizeof value, file.c_str());
    return value;
}

int ReadDialogNumber(const char* section, const char* key, int fallback) {
    const std::string saved = ReadDialogSetting(section, key, "");
    char* end = nullptr;
    const long value = std::strtol(saved.c_str(), &end, 10);
    // Only a whole decimal number counts: "745" gives 745, while "" or "74x" give the fallback;
    // strtol skips leading spaces, so " 12" gives 12.
    return saved.empty() || *end != '\0' ? fallback : static_cast<int>(value);
}

void WriteDialogSetting(const char* section, const char* key, const std::string& value) {
    const std::string file = DialogSettingsFile();
    if (!file.empty()) WritePrivateProfileStringA(section, key, value.c_str(), file.c_str());
}

}  // namespace faultra
