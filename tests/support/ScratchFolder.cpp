/*
 * Makes a uniquely named empty folder per test under the temporary folder. Files can be written
 * into it and fixture tables copied there, and it is deleted with its contents on destruction.
 */
#include "tests/support/ScratchFolder.h"

#include <atomic>
#include <filesystem>
#include <random>

#include "base/PathPieces.h"
#include "tests/support/Files.h"
#include "tests/support/Fixtures.h"

namespace fs = std::filesystem;

namespace testsupport {

ScratchFolder::ScratchFolder() {
    // Test processes run side by side: each draws its own names, and a name
    // another one holds (or is removing) is passed over.
    static std::atomic<int> counter{0};
    // This random number is drawn once per process and separates processes. The counter separates
    // folders within one process, giving names such as 12345-0 and 12345-1.
    static const unsigned process = std::random_device{}();
    const fs::path base = fs::temp_directory_path() / "mendora-tests";
    fs::create_directories(base);
    for (;;) {
        const fs::path candidate = base / (std::to_string(process) + "-" + std::to_string(counter++));
        std::error_code error;
        // Returns false when the name already exists. The loop then tries the next counter value,
        // and only other errors throw.
        if (fs::create_directory(candidate, error)) {
            path_ = candidate.string();
            return;
        }
        if (error && error != std::errc::file_exists) throw fs::filesystem_error("scratch folder", candidate, error);
    }
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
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
