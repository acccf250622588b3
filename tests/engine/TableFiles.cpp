#include "TableFiles.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/engine/paradox/Family.h"

namespace fs = std::filesystem;

namespace enginetest {

std::string FixturePath(const std::string& relative) { return std::string(MENDORA_PARADOX_FIXTURES) + "/" + relative; }

ScratchFolder::ScratchFolder() {
    static std::atomic<int> counter{0};
    const fs::path base = fs::temp_directory_path() / "mendora-engine-tests";
    for (;;) {
        const fs::path candidate = base / (std::to_string(std::rand()) + "-" + std::to_string(counter++));
        fs::create_directories(base);
        if (fs::create_directory(candidate)) {
            path_ = candidate.string();
            return;
        }
    }
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ScratchFolder::file(const std::string& name) const { return (fs::path(path_) / name).string(); }

void ScratchFolder::copyFamily(const std::string& fixtureTable) {
    const fs::path table(FixturePath(fixtureTable));
    for (const auto& entry : fs::directory_iterator(table.parent_path())) {
        if (!paradox::SameName(entry.path().stem().string(), table.stem().string())) continue;
        const fs::path copy = fs::path(path_) / entry.path().filename();
        fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
        fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);  // fixtures are read-only
    }
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace enginetest
