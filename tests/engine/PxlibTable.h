#pragma once
#include <string>

// Tables written by pxlib, the independent reader/writer used as an oracle.
namespace testsupport {

struct PxlibTableLayout {
    bool keyed;
    int level;        // 5 or 7
    int blockSizeKb;  // 0: pxlib chooses
    int codePage;
    int records;
    const char* password = nullptr;     // encrypts the table (pxlib leaves the .PX plain)
    int (*idOf)(int record) = nullptr;  // the key of record 1..n, in writing order; default: n
};

// Writes <folder>/<name>.DB (and .PX when keyed): Long key "Id" 1..n, then
// Alpha "Name", Number "Amount", Date "Day", Logical "Flag".
void WritePxlibTable(const std::string& folder, const std::string& name, const PxlibTableLayout& layout);

}  // namespace testsupport
