#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Fixture tables and scratch folders for the engine tests.
namespace enginetest {

// Folder of the real tables (read-only).
std::string FixturePath(const std::string& relative);

// Every real table, relative to that folder.
const std::vector<std::string>& RealTables();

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

// Changes a file's bytes in place; with no change given, deletes the file.
void Damage(const std::string& path, const std::function<void(std::vector<uint8_t>&)>& change);

void SetEnv(const char* name, const std::string& value);

}  // namespace enginetest
