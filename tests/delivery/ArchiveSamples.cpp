// Writes archives and Base64 texts into a folder for check-archive-samples.sh,
// which judges them with the host's own tools.
// Usage: ArchiveSamples FOLDER PASSWORD
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "base/Base64.h"
#include "crash/delivery/ZipWriter.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "ArchiveSamples: %s (error %lu)\n", what.c_str(), GetLastError());
    std::exit(1);
}

void MakeFolder(const std::string& path) {
    if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        Fail("cannot create " + path);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
        Fail("cannot write " + path);
}

// Times in UTC; the check expects them back as local times.
void SetLastWriteTime(const std::string& path, WORD year, WORD month, WORD day, WORD hour, WORD minute,
                      WORD second) {
    const SYSTEMTIME utc = {year, month, 0, day, hour, minute, second, 0};
    FILETIME time;
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE || !SystemTimeToFileTime(&utc, &time) ||
        !SetFileTime(file, nullptr, nullptr, &time))
        Fail("cannot set the time of " + path);
    CloseHandle(file);
}

std::string ReportText() {
    std::string text;
    for (int i = 1; i <= 400; ++i)
        text += "Linha " + std::to_string(i) + ": acesso violado em 0040" + std::to_string(1000 + i) + "\r\n";
    return text;
}

std::string RandomBytes(size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) Fail("usage: ArchiveSamples FOLDER PASSWORD");
    const std::string folder = argv[1], password = argv[2];
    const std::string inputs = folder + "\\inputs\\", base64 = folder + "\\base64\\";
    MakeFolder(folder);
    MakeFolder(inputs);
    MakeFolder(base64);

    // Odd seconds, a winter and a summer date, and one that crosses midnight
    // in zones east of UTC.
    WriteBytes(inputs + "report.txt", ReportText());
    SetLastWriteTime(inputs + "report.txt", 2025, 1, 15, 10, 20, 31);
    const std::string screenshot = RandomBytes(150000, 7);
    WriteBytes(inputs + "screenshot.png", screenshot);
    SetLastWriteTime(inputs + "screenshot.png", 2025, 7, 4, 22, 59, 59);
    WriteBytes(inputs + "empty.txt", "");
    SetLastWriteTime(inputs + "empty.txt", 2024, 2, 29, 0, 0, 0);
    WriteBytes(inputs + "busy.txt", "held open for writing");

    // Another writer holds busy.txt; it and a missing file are left out.
    HANDLE writer = CreateFileA((inputs + "busy.txt").c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (writer == INVALID_HANDLE_VALUE) Fail("cannot hold busy.txt open");
    // Every archive is made over junk, so that one not written cannot pass
    // for the previous run's.
    for (const std::string& pass : {std::string(), password}) {
        const std::string archive = folder + (pass.empty() ? "\\plain.zip" : "\\secret.zip");
        WriteBytes(archive, RandomBytes(5000, 17));
        faultra::TZipWriter zip(archive, pass);
        for (const char* name : {"report.txt", "busy.txt", "screenshot.png", "missing.txt", "empty.txt"})
            zip.AddFile(inputs + name, name);
    }
    CloseHandle(writer);

    // Even with no entries, and over a read-only file.
    WriteBytes(folder + "\\replaced.zip", RandomBytes(5000, 11));
    WriteBytes(folder + "\\readonly.zip", RandomBytes(5000, 13));
    SetFileAttributesA((folder + "\\readonly.zip").c_str(), FILE_ATTRIBUTE_READONLY);
    { faultra::TZipWriter zip(folder + "\\replaced.zip", ""); }
    { faultra::TZipWriter zip(folder + "\\readonly.zip", password); }

    for (size_t length = 0; length <= 5; ++length) {
        const std::string bytes = RandomBytes(length, static_cast<unsigned>(length));
        const std::string name = base64 + std::to_string(length);
        WriteBytes(name + ".bin", bytes);
        WriteBytes(name + ".b64", base::EncodeBase64(bytes));
    }
    WriteBytes(base64 + "screenshot.bin", screenshot);
    WriteBytes(base64 + "screenshot.b64", base::EncodeBase64(screenshot));
    return 0;
}
