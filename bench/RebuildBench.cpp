// Benchmark, not a test: rebuilding a keyed table of 1,000,000 records against
// a plain copy of the same family files, in the same run. Prints both times
// and their ratio; exits 1 when the ratio is above the limit (4.0).
//   bash scripts/bench-rebuild.sh            (under Wine; RebuildBench [records])
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TableFiles.h"
#include "TableRecords.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/Rebuild.h"

namespace fs = std::filesystem;

namespace {

constexpr double kLimit = 4.0;

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const size_t records = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    testsupport::ScratchFolder folder;
    engine::paradox::NewTable table;
    table.columns = {{engine::paradox::kLong, 4, "Id"}, {engine::paradox::kAlpha, 20, "Name"}, {engine::paradox::kNumber, 8, "Amount"},
                     {engine::paradox::kDate, 4, "Day"}};
    const std::string path = folder.file("BIG.DB");
    testsupport::WriteTable(path, table, 1, records, [](size_t i, uint8_t* r) {
        engine::paradox::WriteRecordInt(r, 4, int64_t(i + 1));
        std::snprintf(reinterpret_cast<char*>(r + 4), 20, "name %zu", i * 7 % 100000);
        r[24] = 0xC0;  // a positive double
        engine::paradox::WriteRecordInt(r + 32, 4, int64_t(730000 + i % 3000));
    });

    double copy = 1e9, rebuild = 1e9;
    for (int round = 0; round < 3; ++round) {
        testsupport::ScratchFolder copies, out;
        copy = std::min(copy, Seconds([&] {
            for (const char* name : {"BIG.DB", "BIG.PX"}) fs::copy_file(folder.file(name), copies.file(name));
        }));
        engine::paradox::RebuildCounts counts;
        engine::paradox::RebuildOutcome outcome{};
        rebuild = std::min(rebuild, Seconds([&] {
            outcome = engine::paradox::RebuildTable(path, {out.file("B.DB"), out.file("K.DB"), out.file("P.DB")}, nullptr,
                                            counts);
        }));
        if (outcome != engine::paradox::RebuildOutcome::Done || counts.kept != records) {
            std::fprintf(stderr, "rebuild failed\n");
            return 2;
        }
    }
    const double ratio = rebuild / copy;
    std::printf("records %zu  copy %.3f s  rebuild %.3f s  ratio %.2f (limit %.1f)\n", records, copy, rebuild, ratio,
                kLimit);
    return ratio <= kLimit ? 0 : 1;
}
