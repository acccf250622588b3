// Console tool over the table-utility entry points, for administrators'
// scripts:  pxutil info <table>  |  pxutil verify <table>  |  pxutil rebuild <table>
//           pxutil sql <alias-or-folder> "<statement>"
// The exit code of verify is the error level (0-4); 5 means the table could
// not be examined (or, for rebuild and sql, the command failed): the engine's
// text says why.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/PathPieces.h"
#include "engine/Engine.h"
#include "engine/EngineStatus.h"
#include "engine/LocalSql.h"
#include "engine/RebuildDescription.h"
#include "engine/TableUtility.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/ErrorTable.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/FileReader.h"
#include "engine/paradox/TableFacts.h"

namespace {

// Parses the command line, starts an engine session and sends each command to one handler whose
// return value becomes the process exit code. Every failure goes through Fail, which prints the
// engine's status text to stderr and returns kCannotExamine. The sql command runs right after the
// session starts. The table commands first open a table-utility session with TUInit and always
// close it with TUExit, whatever the handler returned. Info and Rebuild work on fixed-layout byte
// buffers and read or write little-endian values at named offsets.
constexpr int kCannotExamine = 5;

int Fail(uint16_t status) {
    std::fprintf(stderr, "pxutil: %s (status %u)\n", engine::StatusText(status), status);
    return kCannotExamine;
}

int Info(uint16_t session, const char* table) {
    uint8_t props[kTableProps];
    if (const uint16_t status = TUFillCURProps(session, table, props)) return Fail(status);
    using namespace engine::tableprops;
    const std::pair<const char*, unsigned> facts[] = {
        {"fields", kFields}, {"record size", kRecordSize}, {"indexes", kIndexes},
        {"validity checks", kValidityChecks}, {"referential checks", kReferentialChecks},
        {"restructure version", kRestructureVersion}, {"aux passwords", kAuxPasswords},
        {"code page", kCodePage}, {"table level", kTableLevel}, {"block size", kBlockSize},
    };
    // Each fact is a 16-bit little-endian value at its named offset inside the props buffer that
    // TUFillCURProps filled.
    for (const auto& [label, offset] : facts) std::printf("%-20s %u\n", label, engine::paradox::ReadLE16(props + offset));
    engine::paradox::TableFacts detail;
    // The field list comes from reading the table header directly, because the props buffer holds
    // only counts.
    if (engine::paradox::ReadTableFacts(table, detail) != engine::paradox::FactsResult::Ok) return Fail(engine::kReadError);
    const auto& header = detail.header;
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const auto& field = header.fields[i];
        const char letter = engine::paradox::DescribeFieldType(field.type).letter;
        // Only the first keyFields fields are marked as key, and only when the header's fileType
        // is 0. For example, with keyFields = 2, fields 1 and 2 get " key".
        std::printf("field %-3zu %-26s %c %-3u%s\n", i + 1, field.name.c_str(), letter, unsigned(field.sizeByte),
                    i < header.keyFields && header.fileType == 0 ? " key" : "");
    }
    return 0;
}

int Verify(uint16_t session, const char* table) {
    // Stays -1 unless TUVerifyTable writes a level.
    int32_t level = -1;
    const char* errorTable = "VERIFY.DB";
    if (const uint16_t status = TUVerifyTable(session, table, "PARADOX", errorTable, nullptr, 0, &level))
        return Fail(status);
    std::printf("level %d\n", level);
    std::vector<engine::paradox::Finding> rows;
    // The findings are read back from the engine's private directory under the same name passed to
    // TUVerifyTable. If that table cannot be read, the command returns 5 even though the verify
    // itself succeeded.
    if (!engine::paradox::ReadErrorTable(base::JoinPath(engine::PrivateDir(), errorTable), rows))
        return Fail(engine::kErrorTableNotWritten);
    for (const auto& row : rows) std::printf("%s\t%u\t%u\t%s\n", row.check.c_str(), row.block, row.record, row.text.c_str());
    return level;
}

// The same calls, with the same names, as the application's rebuild.
int Rebuild(uint16_t session, const char* table) {
    engine::rebuilddesc::Counts c;
    if (const uint16_t status = TUGetCRTblDescCount(session, table, &c.fields, &c.indexes, &c.security, &c.validity,
                                                    &c.referential, &c.optionalParams, &c.optionalData))
        return Fail(status);
    std::vector<uint8_t> description(engine::rebuilddesc::kSize, 0);
    // The description is zero-filled, so each shorter string copied into it ends with a
    // terminator.
    std::strncpy(reinterpret_cast<char*>(&description[engine::rebuilddesc::kPath]), table, 260);
    std::strcpy(reinterpret_cast<char*>(&description[engine::rebuilddesc::kDriverType]), "PARADOX");
    std::strcpy(reinterpret_cast<char*>(&description[engine::rebuilddesc::kErrorTable]), "Rebuild.DB");
    using engine::rebuilddesc::ArrayPlace;
    const std::pair<ArrayPlace, uint16_t> arrays[] = {
        {engine::rebuilddesc::kFields, c.fields},           {engine::rebuilddesc::kIndexes, c.indexes},
        {engine::rebuilddesc::kSecurity, c.security},       {engine::rebuilddesc::kValidity, c.validity},
        {engine::rebuilddesc::kReferential, c.referential}, {engine::rebuilddesc::kOptionalParams, c.optionalParams}};
    // Each inner buffer keeps its data pointer when the outer vector reallocates, because the
    // inner vectors are moved. Addresses written on earlier passes therefore stay valid until both
    // engine calls finish.
    std::vector<std::vector<uint8_t>> storage;
    for (const auto& [place, count] : arrays) {
        engine::paradox::WriteLE16(&description[place.count], count);
        // The size is count × entrySize plus one spare byte, so the buffer is never empty. For
        // example, count 3 with entrySize 10 gives 31 bytes, and count 0 gives 1 byte.
        storage.emplace_back(size_t(count) * place.entrySize + 1);
        // The address slot is written only in 32-bit builds. In other builds it stays zero.
        if constexpr (sizeof(void*) == 4)
            engine::paradox::WriteLE32(&description[place.address], uint32_t(uintptr_t(storage.back().data())));
    }
    // TUFillCRTblDesc must fill the description before TURebuildTable reads it.
    if (const uint16_t status = TUFillCRTblDesc(session, description.data(), table, nullptr)) return Fail(status);
    if (const uint16_t status =
            TURebuildTable(session, table, "PARADOX", "Backup.Db", "KEYVIOL.DB", "PROBLEM.DB", description.data()))
        return Fail(status);
    std::printf("rebuilt %s\n", table);
    return 0;
}

int Sql(const char* aliasOrFolder, const char* statement) {
    engine::DatabaseDesc desc;
    uint32_t rows = 0;
    // If the argument describes as an alias, the statement runs against that alias. Otherwise the
    // argument is taken as a folder path.
    const uint16_t status = engine::DescribeAlias(aliasOrFolder, &desc) == engine::kOk
                                ? engine::RunLocalSql(aliasOrFolder, statement, &rows)
                                : engine::RunLocalSqlInFolder(aliasOrFolder, statement, &rows);
    if (status) {
        // For SQL errors the message comes from LastSqlError rather than StatusText.
        std::fprintf(stderr, "pxutil: %s (status %u)\n", engine::LastSqlError().c_str(), status);
        return kCannotExamine;
    }
    std::printf("rows %u\n", rows);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // With fewer than three arguments the command stays empty, so argv[1] is never read and the
    // usage check fails.
    const std::string command = argc >= 3 ? argv[1] : "";
    // sql needs exactly four arguments, because the statement must be one quoted argument.
    const bool sql = command == "sql" && argc == 4;
    if (!sql && (argc != 3 || (command != "info" && command != "verify" && command != "rebuild"))) {
        std::fprintf(stderr, "usage: pxutil info|verify|rebuild <table.DB>\n"
                             "       pxutil sql <alias-or-folder> \"<statement>\"\n");
        return kCannotExamine;
    }
    if (const uint16_t status = engine::StartSession("Session1")) return Fail(status);
    // sql returns without TUInit, so no table-utility session is opened for it.
    if (sql) return Sql(argv[2], argv[3]);
    uint16_t session = 0;
    if (const uint16_t status = TUInit(&session)) return Fail(status);
    const int result = command == "info"     ? Info(session, argv[2])
                       : command == "verify" ? Verify(session, argv[2])
                                             : Rebuild(session, argv[2]);
    // This runs after every table command, including a failed one, because the handlers return
    // their codes instead of exiting.
    TUExit(session);
    return result;
}
