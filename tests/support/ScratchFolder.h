#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A fresh, empty folder under the system's temporary folder for one test;
// removed with its contents at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const;
    // Write a file here and give its path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::string write(const std::string& name, const std::string& text) const;
    // Copies every file of a fixture table's family ("db/ORDERS.DB") here.
    void copyFamily(const std::string& fixtureTable) const;

private:
    std::string path_;
};

}  // namespace testsupport
