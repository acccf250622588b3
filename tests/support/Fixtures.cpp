/*
 * Locates files under the compiled-in fixtures root and copies a Paradox table's whole family of
 * files into a test's folder, optionally renamed.
 */
#include "tests/support/Fixtures.h"

#include <filesystem>
#include <stdexcept>

#include "base/AsciiCase.h"

namespace fs = std::filesystem;

namespace testsupport {

std::string FixturePath(const std::string& relative) { return std::string(MENDORA_PARADOX_FIXTURES) + "/" + relative; }

void CopyTableFamily(const std::string& fixtureFolder, const std::string& table, const std::string& targetFolder,
                     const std::string& newBaseName) {
    bool copied = false;
    for (const auto& entry : fs::directory_iterator(FixturePath(fixtureFolder))) {
        // Matches on the name without its last extension and ignores case, so table "orders" picks
        // both ORDERS.DB and ORDERS.PX.
        if (!base::SameTextIgnoringCase(entry.path().stem().string(), table)) continue;
        const std::string name =
            newBaseName.empty() ? entry.path().filename().string() : newBaseName + entry.path().extension().string();
        const fs::path copy = fs::path(targetFolder) / name;
        fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
        // copy_file carries the fixture's read-only mode over to the copy, so owner read and write
        // are added.
        fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
        copied = true;
    }
    if (!copied) throw std::runtime_error("no fixture table " + fixtureFolder + "/" + table);
}

}  // namespace testsupport
