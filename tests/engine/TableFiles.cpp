/*
 * Support shared by the engine tests. It holds the list of real fixture tables, which callers copy
 * with their families or open through FixturePath. It points the engine's alias variable at a file
 * written into a scratch folder. It also damages a file in place: the whole file is read, the
 * caller's function changes the bytes, and the bytes are written back. With no function given, the
 * file is deleted instead.
 */
#include "TableFiles.h"

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

const std::vector<std::string>& RealTables() {
    // A function-local static, built on the first call and returned by reference, so every test
    // walks the same list.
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

void UseAliasFile(const ScratchFolder& folder, const std::string& text) {
    SetVariable("MENDORA_ALIASES", folder.write("aliases.ini", text));
}

void Damage(const std::string& path, const std::function<void(std::vector<uint8_t>&)>& change) {
    if (!change) {
        // fs::remove returns false when there was nothing to delete, so a Damage case that names a
        // missing file throws instead of passing unnoticed.
        if (!fs::remove(path)) throw std::runtime_error("cannot delete " + path);
        return;
    }
    std::vector<uint8_t> bytes = ReadBytes(path);
    // The change may resize the vector; what is written back replaces the whole file, so a
    // truncation really shortens it.
    change(bytes);
    WriteBytes(path, bytes);
}

}  // namespace testsupport
