#pragma once
#include <string>

namespace faultra {

// The dialogs' settings file "FaultraLog.ini": in the working folder when
// it can be written there, else in the runtime's data folder. Empty when
// neither can be used.
std::string DialogSettingsFile();

std::string ReadDialogSetting(const char* section, const char* key, const char* fallback);
// A saved decimal number, or `fallback` when none (or no number) is saved.
int ReadDialogNumber(const char* section, const char* key, int fallback);
void WriteDialogSetting(const char* section, const char* key, const std::string& value);

}  // namespace faultra
