#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Whole files, and the paths through which Windows programs under Wine reach
// the Unix files a test names.
namespace testsupport {

// Throws when the file cannot be read.
std::vector<uint8_t> ReadBytes(const std::string& path);
// Empty when there is no such file (yet): tests wait for files to appear.
std::string ReadText(const std::string& path);
// Throw when the file cannot be written.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);

// The Windows path of a Unix path: Wine maps the Unix root to drive Z:.
std::string WindowsPath(const std::string& unixPath);

// Sets an environment variable of this process; an empty value removes it.
void SetVariable(const std::string& name, const std::string& value);

}  // namespace testsupport
