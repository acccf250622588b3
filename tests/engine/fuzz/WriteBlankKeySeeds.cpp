// Writes seeds for the Paradox fuzz target: keyed tables of every key field
// type with a blank or partly blank key in the first and in a middle record,
// each family packed as the target reads it (16-bit .DB length, .DB, .PX).
//   paradox_fuzz_seeds FOLDER
#include <algorithm>
#include <cstdio>
#include <string>

#include "BlankKeyTables.h"
#include "tests/support/Files.h"
#include "tests/support/ScratchFolder.h"

// Loops over each key type, each table level that allows it and each shape that blanks part of the
// key. For each combination it writes two seeds: one with the blank in record 0 and one in record
// count / 2. Wrong usage exits with 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: paradox_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    int written = 0;
    for (const testsupport::KeyType& type : testsupport::KeyTypes()) {
        for (const testsupport::TableLevel& level : testsupport::TableLevels()) {
            if (!testsupport::AllowedAt(type, level)) continue;
            for (const testsupport::KeyShape& shape : testsupport::ShapesBlanking(type)) {
                // Uses two blocks' worth of records, so the middle index, count / 2, comes after a
                // full block's worth of records.
                const int count = testsupport::RecordsPerBlock(shape) * 2;
                for (const int blank : {0, count / 2}) {
                    testsupport::ScratchFolder folder;
                    std::vector<testsupport::Record> records = testsupport::MakeRecords(shape, count);
                    // Zeroes blankLength bytes from blankFrom within the chosen record, blanking
                    // all or part of its key.
                    std::fill_n(records[size_t(blank)].begin() + shape.blankFrom, shape.blankLength, 0);
                    const std::string table = folder.file("T.DB");
                    testsupport::WriteTable(table, testsupport::DescribeTable(shape, level), unsigned(shape.key.size()),
                                            records);
                    const std::vector<uint8_t> db = testsupport::ReadBytes(table);
                    const std::vector<uint8_t> index = testsupport::ReadBytes(folder.file("T.PX"));
                    // A .DB file larger than this cannot be described by the seed's 16-bit length
                    // prefix, so it is skipped and not counted.
                    if (db.size() > 0xFFFF) continue;
                    // The length goes low byte first, matching how the fuzz target reads it as
                    // data[0] | data[1] << 8.
                    std::vector<uint8_t> seed = {uint8_t(db.size()), uint8_t(db.size() >> 8)};
                    seed.insert(seed.end(), db.begin(), db.end());
                    seed.insert(seed.end(), index.begin(), index.end());
                    // Spaces in type or shape names become underscores, so the seed name is a
                    // plain file name.
                    std::string name = "blank-" + std::string(type.name) + "-L" + std::to_string(level.number) + "-" +
                                       shape.name + "-" + std::to_string(blank);
                    for (char& c : name)
                        if (c == ' ') c = '_';
                    testsupport::WriteBytes(out + "/" + name, seed);
                    ++written;
                }
            }
        }
    }
    std::printf("%d seeds written\n", written);
    return 0;
}
