#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Fixture tables and scratch folders for the engine tests.
namespace enginetest {

// Folder of the real tables (read-only).
std::string FixturePath(const std::string& relative);

// A fresh, empty folder for one test; removed with its contents at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const;
    // Copies every file of a fixture table's family (same base name) here.
    void copyFamily(const std::string& fixtureTable);

private:
    std::string path_;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace enginetest
