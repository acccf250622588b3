/*
 * Builds the benchmark table: a five-column keyed record layout, a writer that picks the block
 * size, and a loop filling records with varied values. SetUpBench reads the benchmarks' arguments,
 * writes the table and measures its size, all before any timing starts.
 */
#include "bench/BenchTable.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/PathPieces.h"
#include "engine/Engine.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/FileReader.h"
#include "engine/paradox/TableWriter.h"

namespace bench {

namespace {

constexpr uint64_t kMaxBlocks = 0xFFFF;

// A pharmacy-like row: code, name, amount, date and a short reference.
engine::paradox::NewTable BenchColumns() {
    using namespace engine::paradox;
    NewTable table;
    // The widths add up to 64 bytes: Id at 0, Name at 4, Amount at 44, Day at 52 and Code at 56,
    // the offsets the record loop writes to.
    table.columns = {
        {kLong, 4, "Id"}, {kAlpha, 40, "Name"}, {kNumber, 8, "Amount"}, {kDate, 4, "Day"}, {kAlpha, 8, "Code"}};
    table.keyFields = 1;
    return table;
}

}  // namespace

bool WriteBenchTable(const std::string& path, uint64_t records) {
    using namespace engine::paradox;
    NewTable table = BenchColumns();
    engine::paradox::TableWriter writer;
    for (uint8_t code : {4, 16, 32}) {
        table.blockSizeCode = code;
        if (!writer.create(path, table)) return false;
        // The number of blocks needed, rounded up; when it exceeds the limit, the file is
        // abandoned and the next larger block size is tried.
        if ((records + writer.recordsPerBlock() - 1) / writer.recordsPerBlock() <= kMaxBlocks) break;
        writer.abandon();
    }
    std::vector<uint8_t> record(writer.recordSize());
    for (uint64_t i = 1; i <= records; ++i) {
        // Cleared each time, so the bytes after the end of a shorter name or code are zero.
        std::fill(record.begin(), record.end(), 0);
        WriteRecordInt(&record[0], 4, int64_t(i));
        std::snprintf(reinterpret_cast<char*>(&record[4]), 40, "cliente %llu",
                      static_cast<unsigned long long>((i * 7919) % 100003));
        record[44] = 0xC0;  // a positive double
        record[45] = uint8_t(i);
        WriteRecordInt(&record[52], 4, int64_t(730000 + i % 5000));
        std::snprintf(reinterpret_cast<char*>(&record[56]), 8, "C%06llu", static_cast<unsigned long long>(i % 1000000));
        if (!writer.append(record.data())) return false;
    }
    return writer.finish();
}

uint64_t FileSize(const std::string& path) {
    engine::paradox::FileReader file;
    return file.open(path) == engine::paradox::OpenResult::Ok ? file.size() : 0;
}

std::optional<BenchSetUp> SetUpBench(int argc, char** argv, const char* program) {
    BenchSetUp setUp;
    // The defaults are the engine's private folder and a million records.
    setUp.folder = argc > 1 ? argv[1] : engine::PrivateDir();
    setUp.records = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000;
    setUp.table = base::JoinPath(setUp.folder, "BENCH.DB");
    setUp.family = {setUp.table, base::JoinPath(setUp.folder, "BENCH.PX")};
    if (!WriteBenchTable(setUp.table, setUp.records)) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, setUp.table.c_str());
        return std::nullopt;
    }
    setUp.tableBytes = FileSize(setUp.table);
    return setUp;
}

}  // namespace bench
