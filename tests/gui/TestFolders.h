#pragma once
#include <string>

// Folders the GUI tests prepare for the program under test.
namespace testsupport {

// Deletes a folder and everything below it, read-only files included.
void RemoveTree(const std::string& folder);

}  // namespace testsupport
