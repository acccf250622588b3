#include "tests/support/ScratchFolder.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "base/PathPieces.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"

namespace fs = std::filesystem;

namespace testsupport {

ScratchFolder::ScratchFolder() {
    static std::atomic<int> counter{0};
    const fs::path base = fs::temp_directory_path() / "mendora-tests";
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

std::string ScratchFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    WriteBytes(file(name), bytes);
    return file(name);
}

std::string ScratchFolder::write(const std::string& name, const std::string& text) const {
    WriteText(file(name), text);
    return file(name);
}

void ScratchFolder::copyFamily(const std::string& fixtureTable) const {
    CopyTableFamily(base::FolderOf(fixtureTable), base::BaseNameOf(fixtureTable), path_);
}

}  // namespace testsupport
