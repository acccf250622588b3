// Console tool over the table-utility entry points, for administrators'
// scripts:  pxutil info <table>  |  pxutil verify <table>
// The exit code of verify is the error level (0-4); 5 means the table could
// not be examined at all (the engine's text says why).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/engine/Engine.h"
#include "app/engine/EngineStatus.h"
#include "app/engine/TableUtility.h"
#include "app/engine/paradox/Bytes.h"
#include "app/engine/paradox/ErrorTable.h"
#include "app/engine/paradox/FieldType.h"
#include "app/engine/paradox/FileReader.h"
#include "app/engine/paradox/TableFacts.h"

namespace {

constexpr int kCannotExamine = 5;

// Prints the engine's text and the numeric status to standard error, then returns the exit code 5.
int Fail(uint16_t status) {
    std::fprintf(stderr, "pxutil: %s (status %u)\n", engine::StatusText(status), status);
    return kCannotExamine;
}

int Info(uint16_t session, const char* table) {
    uint8_t props[kTableProps];
    if (const uint16_t status = TUFillCURProps(session, table, props)) return Fail(status);
    using namespace tableprops;
    const std::pair<const char*, unsigned> facts[] = {
        {"fields", kFields}, {"record size", kRecordSize}, {"indexes", kIndexes},
        {"validity checks", kValidityChecks}, {"referential checks", kReferentialChecks},
        {"restructure version", kRestructureVersion}, {"aux passwords", kAuxPasswords},
        {"code page", kCodePage}, {"table level", kTableLevel}, {"block size", kBlockSize},
    };
    // Reads each fact back from the offsets TUFillCURProps wrote it to.
    for (const auto& [label, offset] : facts) std::printf("%-20s %u\n", label, paradox::ReadLE16(props + offset));
    paradox::TableFacts detail;
    // The facts are read a second time for the field list. A failure on this second read is
    // reported as a read error.
    if (paradox::ReadTableFacts(table, detail) != paradox::FactsResult::Ok) return Fail(engine::kReadError);
    const auto& header = detail.header;
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const auto& field = header.fields[i];
        const char letter = paradox::DescribeFieldType(field.type).letter;
        // "key" is shown for the leading key fields only when fileType is 0.
        std::printf("field %-3zu %-26s %c %-3u%s\n", i + 1, field.name.c_str(), letter, unsigned(field.sizeByte),
                    i < header.keyFields && header.fileType == 0 ? " key" : "");
    }
    return 0;
}

int Verify(uint16_t session, const char* table) {
    int32_t level = -1;
    // The name is relative, so TUVerifyTable writes the table in the engine's private folder,
    // which is where it is read back below.
    const char* errorTable = "VERIFY.DB";
    if (const uint16_t status = TUVerifyTable(session, table, "PARADOX", errorTable, nullptr, 0, &level))
        return Fail(status);
    std::printf("level %d\n", level);
    std::vector<paradox::Finding> rows;
    if (!paradox::ReadErrorTable(paradox::JoinPath(engine::PrivateDir(), errorTable), rows))
        return Fail(engine::kErrorTableNotWritten);
    for (const auto& row : rows) std::printf("%s\t%u\t%u\t%s\n", row.check.c_str(), row.block, row.record, row.text.c_str());
    // The verify level becomes the exit code.
    return level;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly two arguments are needed, and the command is matched with case.
    if (argc != 3 || (std::strcmp(argv[1], "info") != 0 && std::strcmp(argv[1], "verify") != 0)) {
        std::fprintf(stderr, "usage: pxutil info|verify <table.DB>\n");
        return kCannotExamine;
    }
    // The engine session is started before the utility handle is taken. Only the handle is
    // released before exit.
    if (const uint16_t status = engine::StartSession("Session1")) return Fail(status);
    uint16_t session = 0;
    if (const uint16_t status = TUInit(&session)) return Fail(status);
    const int result = std::strcmp(argv[1], "info") == 0 ? Info(session, argv[2]) : Verify(session, argv[2]);
    TUExit(session);
    return result;
}
