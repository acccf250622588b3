/*
 * Gathers the properties of a table: opens it, maps open failures onto FactsResult, reads its
 * header, then counts its indexes from the family's files and takes the check counts from the .VAL
 * when one is read.
 */
#include "engine/paradox/TableFacts.h"

#include "engine/paradox/Family.h"
#include "engine/paradox/FileReader.h"
#include "engine/paradox/ValidityFile.h"

namespace engine::paradox {

FactsResult ReadTableFacts(const std::string& tablePath, TableFacts& facts) {
    FileReader file;
    switch (file.open(tablePath)) {
    case OpenResult::Ok: break;
    case OpenResult::NotFound: return FactsResult::NotFound;
    case OpenResult::InUse: return FactsResult::InUse;
    case OpenResult::Failed: return FactsResult::ReadError;
    }
    Findings findings;
    auto header = ReadHeader(file, findings, "cabeçalho");
    if (!header || !header->isTable()) return FactsResult::NotATable;
    const Family family = FindFamily(tablePath);
    // Reset only once the header is accepted, so every failing result leaves the caller's facts
    // untouched.
    facts = TableFacts{};
    facts.header = *header;
    facts.fields = header->numFields;
    facts.recordSize = header->recordSize;
    // The .PX counts only for a keyed table whose family has one.
    facts.indexes = uint16_t((header->fileType == kKeyedTable && !family.primaryIndex.empty() ? 1 : 0) +
                             family.secondaries.size());
    if (auto val = ReadValidityFile(family.validity)) {
        facts.validityChecks = val->validityChecks;
        facts.referentialChecks = val->referentialChecks;
    }
    facts.restructureVersion = header->changeCount2;
    facts.auxPasswords = header->auxPasswords;
    facts.codePage = header->codePage;
    facts.tableLevel = uint16_t(header->level());
    facts.blockSize = uint16_t(header->blockSize());
    return FactsResult::Ok;
}

}  // namespace engine::paradox
