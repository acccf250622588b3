#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/paradox/TableWriter.h"
#include "tools/demo/Random.h"
#include "tools/demo/RecordBuilder.h"

// What the demo holds: the pharmacy's three aliases and their tables, each
// with its sample rows, the damage it is given and the primary key that the
// SQL server's catalogue declares for it.
namespace demo {

struct DemoAlias {
    std::string name;    // "ORVENTA"
    std::string folder;  // below the demo's root, as on the pharmacy's drive C
};
const std::vector<DemoAlias>& DemoAliases();

// How the table stands in the server database.
enum class ServerTable {
    WithPrimaryKey,     // a relation of the same name declares the table's key
    WithoutPrimaryKey,  // the relation exists and declares no key
    Missing,            // no relation of that name
};

// What is done to the table's files once written, as a crash or a full disk
// at the pharmacy leaves them.
enum class Damage {
    None,
    LeftOpen,         // the header's modified flag, as after a power cut
    RecordCountOff,   // the header counts one record more than the blocks hold
    StaleIndex,       // the .PX was written for an older version of the table
    MissingIndex,     // the .PX is gone
    KeysOutOfOrder,   // two neighbouring records swapped
    DuplicateKey,     // a record overwritten by its neighbour
    CyclicChain,      // a block points back to an earlier one
    ChainLeavesFile,  // a block points past the end of the file
    CutShort,         // the file ends inside its last block
    HeaderOnly,       // the file ends inside its header: nothing to rebuild from
};

// Collects a table's rows; the builder given to `set` starts blank.
class TableRows {
public:
    explicit TableRows(const engine::paradox::NewTable& layout) : builder_(layout) {}
    void add(const std::function<void(RecordBuilder&)>& set);
    std::vector<std::vector<uint8_t>>& rows() { return rows_; }

private:
    RecordBuilder builder_;
    std::vector<std::vector<uint8_t>> rows_;
};

struct DemoTable {
    std::string alias;
    std::string fileName;  // as the alias lists it, with its extension
    engine::paradox::NewTable layout;  // columns, key fields, level, block size
    ServerTable server;
    Damage damage;
    int verifyLevel;        // what verification reports of the table as written
    unsigned blankKeyRows;  // rows whose primary key is blank, for the purge
    std::function<void(Random&, TableRows&)> fill;
};

// Every table of the demo, alias by alias.
std::vector<DemoTable> DemoTables();

// The tables of each alias (one file each).
std::vector<DemoTable> OrventaTables();
std::vector<DemoTable> OrvdadosTables();
std::vector<DemoTable> OrvinterTables();

}  // namespace demo
