#include "TableFiles.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/paradox/Family.h"

namespace fs = std::filesystem;

namespace enginetest {

std::string FixturePath(const std::string& relative) { return std::string(MENDORA_PARADOX_FIXTURES) + "/" + relative; }

const std::vector<std::string>& RealTables() {
    static const std::vector<std::string> tables = {
        "areas/AREACODE.DB", "areas/STATES.DB", "areas/ZIPCODES.DB", "db/AREACODE.DB", "db/AREACODES.DB",
        "db/CONTACTS.DB", "db/CUSTOMER.DB", "db/DECIMAL.DB", "db/GENERAL.DB", "db/HERCULES.DB", "db/ORDERS.DB",
        "db/ROMAN8.db", "db/SERVER.DB", "encrypt/encrypted.db", "encrypt/encrypted35.db", "encrypt/encryptedmemo.db",
        "fields/bcd.db", "fields/bytes.db", "fields/date35.db", "fields/date4.db", "fields/date5.db", "fields/date7.db",
        "fields/fmemo.db", "fields/graphic.db", "fields/graphic240.db", "fields/logical.db", "fields/long.db",
        "fields/memo.db", "fields/ole.db", "fields/time.db", "fields/timestamp.db", "geog/County.DB", "geog/tblAC.DB",
        "geog/tblsttes.DB", "joins/A.db", "joins/B.db", "joins/C.DB", "joins/case.db", "joins/destination.db",
        "joins/fk1.db", "joins/fk2.db", "joins/fk3.db", "joins/fk4.db", "joins/indexed.db", "joins/joina.db",
        "joins/joinb.db", "joins/multiple.db", "joins/origin.db", "joins/paradox-ascii.db", "joins/primary.db",
        "joins/to_multiple.db", "joins/two.db",
    };
    return tables;
}

ScratchFolder::ScratchFolder() {
    // Test processes run side by side: each draws its own names, and a name
    // another one holds (or is removing) is passed over.
    static std::atomic<int> counter{0};
    static const unsigned process = std::random_device{}();
    const fs::path base = fs::temp_directory_path() / "mendora-engine-tests";
    fs::create_directories(base);
    for (;;) {
        const fs::path candidate = base / (std::to_string(process) + "-" + std::to_string(counter++));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            path_ = candidate.string();
            return;
        }
        if (error && error != std::errc::file_exists) throw fs::filesystem_error("scratch folder", candidate, error);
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
        if (!engine::paradox::SameName(entry.path().stem().string(), table.stem().string())) continue;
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

void Damage(const std::string& path, const std::function<void(std::vector<uint8_t>&)>& change) {
    if (!change) {
        if (!fs::remove(path)) throw std::runtime_error("cannot delete " + path);
        return;
    }
    std::vector<uint8_t> bytes = ReadBytes(path);
    change(bytes);
    WriteBytes(path, bytes);
}

void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

}  // namespace enginetest
