/*
 * Writes test tables through pxlib, an independent library. WritePxlibTable creates a five-column
 * table and applies the layout's level, code page, block size, key and password to pxlib's header
 * before any record goes in. It then puts one record per index, with every value derived from that
 * index. A keyed layout also gets a .PX, built from the table by a second pxlib document. Once
 * both documents are closed, one header byte of the .DB is cleared by hand.
 */
#include "PxlibTable.h"

extern "C" {
#include <paradox.h>  // a C header without its own linkage block
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "TableFiles.h"

namespace testsupport {

// pxlib (the oracle, not our code) leaks while it reads a primary index and
// while it checks a table against that index (frames without a name there).
extern "C" const char* __lsan_default_suppressions() { return "leak:PX_read_primary_index\nleak:libpx.so\n"; }

namespace {

struct Column {
    const char* name;
    char type;
    int length;
};
// Id fills bytes 0–3, Name 4–23, Amount 24–31, Day 32–35 and Flag 36, so a record is 37 bytes; the
// writes below use these offsets.
const Column kColumns[] = {{"Id", pxfLong, 4}, {"Name", pxfAlpha, 20}, {"Amount", pxfNumber, 8},
                           {"Day", pxfDate, 4}, {"Flag", pxfLogical, 1}};
// Must match kColumns. The index document takes only the first column, Id.
constexpr int kColumnCount = 5;

// pxlib takes ownership of the field array and frees it with its allocator.
pxfield_t* MakeFields(pxdoc_t* doc, int count) {
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * size_t(count), "fields"));
    for (int i = 0; i < count; ++i) {
        fields[i].px_fname = static_cast<char*>(doc->malloc(doc, std::strlen(kColumns[i].name) + 1, "name"));
        std::strcpy(fields[i].px_fname, kColumns[i].name);
        fields[i].px_ftype = kColumns[i].type;
        fields[i].px_flen = kColumns[i].length;
        fields[i].px_fdc = 0;
    }
    return fields;
}

}  // namespace

void WritePxlibTable(const std::string& folder, const std::string& name, const PxlibTableLayout& layout) {
    const std::string dbPath = folder + "/" + name + ".DB";
    pxdoc_t* doc = PX_new();
    if (PX_create_file(doc, MakeFields(doc, kColumnCount), kColumnCount, dbPath.c_str(),
                       layout.keyed ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) < 0)
        throw std::runtime_error("pxlib cannot create " + dbPath);
    // Level 7 becomes version 70, the tens mapping the oracle test reads back.
    doc->px_head->px_fileversion = layout.level * 10;
    doc->px_head->px_doscodepage = layout.codePage;
    if (layout.blockSizeKb) doc->px_head->px_maxtablesize = layout.blockSizeKb;
    if (layout.keyed) PX_set_value(doc, "numprimkeys", 1);
    if (layout.password) PX_set_parameter(doc, "password", layout.password);

    std::vector<char> record(size_t(PX_get_recordsize(doc)));
    for (int i = 1; i <= layout.records; ++i) {
        std::fill(record.begin(), record.end(), 0);
        char text[21];
        // text holds 20 characters plus the terminator. The names repeat every 1000 records.
        std::snprintf(text, sizeof text, "name %d", i * 7 % 1000);
        // idOf lets a test reorder or repeat keys; without it the id is i.
        PX_put_data_long(doc, &record[0], 4, layout.idOf ? layout.idOf(i) : i);
        PX_put_data_alpha(doc, &record[4], 20, text);
        PX_put_data_double(doc, &record[24], 8, i * 1.25 - 100);
        PX_put_data_long(doc, &record[32], 4, 730000 + i % 3000);
        PX_put_data_byte(doc, &record[36], 1, char(i % 2));
        if (PX_put_record(doc, record.data()) < 0) throw std::runtime_error("pxlib cannot write a record");
    }
    if (layout.keyed) {
        const std::string pxPath = folder + "/" + name + ".PX";
        pxdoc_t* index = PX_new();
        if (PX_create_file(index, MakeFields(index, 1), 1, pxPath.c_str(), pxfFileTypPrimIndex) < 0)
            throw std::runtime_error("pxlib cannot create " + pxPath);
        index->px_head->px_fileversion = layout.level * 10;
        if (PX_write_primary_index(doc, index) < 0) throw std::runtime_error("pxlib cannot write the index");
        PX_close(index);
        PX_delete(index);
    }
    PX_close(doc);
    PX_delete(doc);
    // pxlib leaves stray bytes where the header keeps its referential-integrity byte.
    std::vector<uint8_t> bytes = ReadBytes(dbPath);
    bytes[0x55] = 0;
    WriteBytes(dbPath, bytes);
}

}  // namespace testsupport
