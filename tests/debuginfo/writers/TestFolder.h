#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace faultra::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    std::string Path(const std::string& name) const;
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::string Write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path folder_;
};

}  // namespace faultra::testing
