#pragma once
#include <string>

namespace faultra {

// The user's temporary folder as the system gives it, with its trailing "\".
std::string TemporaryFolder();
// Where the screenshot is written before it is packed for sending.
std::string ScreenshotPath();

}  // namespace faultra
