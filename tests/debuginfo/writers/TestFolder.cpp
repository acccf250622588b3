#include "TestFolder.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace faultra::testing {

TestFolder::TestFolder() {
    static std::atomic<unsigned> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = std::filesystem::temp_directory_path() /
              ("debuginfo-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(folder_);
}

TestFolder::~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string TestFolder::Path(const std::string& name) const { return (folder_ / name).string(); }

std::string TestFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string path = Path(name);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
    return path;
}

std::string TestFolder::Write(const std::string& name, const std::string& text) const {
    return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace faultra::testing
