/*
 * Whole-file reads and writes for tests, plus a Unix-to-Wine path mapper and an environment
 * setter. ReadBytes and both writers throw std::runtime_error on failure. ReadText instead gives
 * an empty string.
 */
#include "tests/support/Files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#ifdef _WIN32
#include <windows.h>
#endif

namespace testsupport {

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // When the file could not be opened, nothing is inserted and the result stays empty, which
    // lets a test poll for a file that has not appeared yet.
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string WindowsPath(const std::string& unixPath) {
    // /tmp/out.png becomes Z:\tmp\out.png.
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

void SetVariable(const std::string& name, const std::string& value) {
#ifdef _WIN32
    // Both the C runtime's copy (getenv) and the process's own (Windows calls).
    _putenv_s(name.c_str(), value.c_str());
    // A null value deletes the variable from the process's own environment, just as the empty
    // value removes it from the C runtime's copy above.
    SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
#else
    if (value.empty())
        unsetenv(name.c_str());
    else
        setenv(name.c_str(), value.c_str(), 1);
#endif
}

}  // namespace testsupport
