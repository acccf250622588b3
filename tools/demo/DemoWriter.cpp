/*
 * Writes the whole demo to disk. It first checks that every alias folder is absent or empty, then
 * creates them all. For each catalogue table it fills rows from a generator built from the file
 * name, sorts keyed rows by their key bytes, writes the table, damages it and notes the record
 * count. The server schema and alias configuration come last, from the same table list, so they
 * describe exactly the tables just written. Any failure throws and leaves whatever was already
 * written in place.
 */
#include "tools/demo/DemoWriter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/paradox/FieldType.h"
#include "engine/paradox/TableWriter.h"
#include "tools/demo/AliasFile.h"
#include "tools/demo/ServerSchema.h"
#include "tools/demo/TableDamage.h"

namespace fs = std::filesystem;

namespace demo {

namespace {

using Row = std::vector<uint8_t>;

// Sums the stored widths of the first keyFields columns, so a table with keyFields 0, such as
// PARAMETROS.DB or CAIXA.DB, gets 0.
unsigned KeyLength(const engine::paradox::NewTable& layout) {
    unsigned length = 0;
    for (size_t i = 0; i < layout.keyFields; ++i)
        length += engine::paradox::FieldWidth(layout.columns[i].type, layout.columns[i].sizeByte);
    return length;
}

// Keyed tables take their records in key order. Under the "ascii" order
// every key field, Alpha included, sorts by its raw bytes.
void SortByKey(const DemoTable& table, std::vector<Row>& rows) {
    const unsigned length = KeyLength(table.layout);
    // Unkeyed tables keep the order their fill function produced.
    if (!length) return;
    const auto less = [length](const Row& a, const Row& b) { return std::memcmp(a.data(), b.data(), length) < 0; };
    std::sort(rows.begin(), rows.end(), less);
    const auto same = [length](const Row& a, const Row& b) { return std::memcmp(a.data(), b.data(), length) == 0; };
    // After sorting, equal keys are neighbours, so one adjacent_find pass catches every repeat,
    // including two rows left with the same blank key.
    if (std::adjacent_find(rows.begin(), rows.end(), same) != rows.end())
        throw std::logic_error("the sample rows of " + table.fileName + " repeat a key");
}

void WriteText(const fs::path& path, const std::string& text) {
    // Binary mode keeps the alias file's CR LF line ends as they are, and trunc replaces any
    // earlier file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

void WriteTable(const std::string& path, const DemoTable& table, const std::vector<Row>& rows) {
    engine::paradox::TableWriter writer;
    bool ok = writer.create(path, table.layout);
    // Appending stops at the first failure; a failed create, append or finish all end in the same
    // exception naming the path.
    for (size_t i = 0; ok && i < rows.size(); ++i) ok = writer.append(rows[i].data());
    if (!ok || !writer.finish()) throw std::runtime_error("cannot write " + path);
}

fs::path AliasFolder(const std::string& root, const std::string& alias) {
    const auto found = std::find_if(DemoAliases().begin(), DemoAliases().end(),
                                    [&](const DemoAlias& a) { return a.name == alias; });
    // table.alias must name one of DemoAliases(); the result of find_if is used without a check.
    return fs::path(root) / found->folder;
}

}  // namespace

std::vector<WrittenTable> WriteDemo(const std::string& root, const std::string& windowsRoot) {
    for (const DemoAlias& alias : DemoAliases()) {
        const fs::path folder = AliasFolder(root, alias.name);
        // Every folder is checked before any is created, so a refusal leaves the disk untouched.
        if (fs::exists(folder) && !fs::is_empty(folder))
            throw std::runtime_error(folder.string() + " already holds files; remove it to write the demo again");
    }
    for (const DemoAlias& alias : DemoAliases()) fs::create_directories(AliasFolder(root, alias.name));
    std::vector<WrittenTable> written;
    const std::vector<DemoTable> tables = DemoTables();
    for (const DemoTable& table : tables) {
        const std::string path = (AliasFolder(root, table.alias) / table.fileName).string();
        TableRows rows(table.layout);
        // A fresh generator per table, built from its file name.
        Random random(table.fileName);
        table.fill(random, rows);
        SortByKey(table, rows.rows());
        WriteTable(path, table, rows.rows());
        // Damage comes after the table is complete, so the count stored below is the one written,
        // not what the damaged file shows.
        ApplyDamage(table.damage, path);
        written.push_back({table, path, unsigned(rows.rows().size())});
    }
    // ServerSchema gets the same tables vector that was just written.
    WriteText(fs::path(root) / kSchemaFile, ServerSchema(tables));
    WriteText(fs::path(root) / kAliasFile, AliasFile(windowsRoot));
    return written;
}

}  // namespace demo
