#pragma once
#include <string>

namespace app {

// The synchroniser of the pharmacy system keeps the same tables open. While
// its window exists we leave it a marker asking it to close, and we start it
// again when we exit.
inline constexpr const char* kSiblingWindowClass = "TFormSarvo";
inline constexpr const char* kSiblingMarkerPath = "c:\\orventa\\Sarvo.Fec";
inline constexpr const char* kSiblingExecutablePath = "c:\\orventa\\Sarvo.exe";

bool SiblingWindowExists();
// Creates or truncates the marker with its single line; raises EInOutError
// when the file cannot be written.
void WriteSiblingMarker(const std::string& path = kSiblingMarkerPath);
// Starts the synchroniser when its executable exists; a failure is ignored.
void RestartSibling(const std::string& path = kSiblingExecutablePath);

}  // namespace app
