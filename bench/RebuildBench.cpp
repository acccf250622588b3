// rebuild-bench [folder] [records]: the rebuild of the benchmark table
// against a plain copy of its files, in the same process.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/PathPieces.h"
#include "bench/BenchTable.h"
#include "bench/Measure.h"
#include "engine/Engine.h"
#include "engine/paradox/FileWriter.h"
#include "engine/paradox/Rebuild.h"

namespace fs = std::filesystem;

namespace {

// The backup alone is one copy; the new table is written once more.
constexpr double kGoal = 2.5;

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : engine::PrivateDir();
    const uint64_t records = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000;
    const std::string table = base::JoinPath(folder, "BENCH.DB");
    const std::vector<std::string> family = {table, base::JoinPath(folder, "BENCH.PX")};
    const std::string copies = base::JoinPath(folder, "copy"), out = base::JoinPath(folder, "rebuild");
    if (!bench::WriteBenchTable(table, records) || !engine::paradox::MakeFolder(copies) ||
        !engine::paradox::MakeFolder(out)) {
        std::fprintf(stderr, "rebuild-bench: cannot write %s\n", table.c_str());
        return 2;
    }
    const uint64_t tableBytes = bench::FileSize(table);

    const auto comparison = bench::CompareMedians(
        [&] {
            std::error_code error;
            for (const std::string& file : family)
                fs::copy_file(file, base::JoinPath(copies, base::FileNameOf(file)), error);
            return !error;
        },
        [&] {
            engine::paradox::RebuildCounts counts;
            const engine::paradox::RebuildTargets targets{base::JoinPath(out, "B.DB"), base::JoinPath(out, "K.DB"),
                                                          base::JoinPath(out, "P.DB"), base::JoinPath(out, "R.DB")};
            return engine::paradox::RebuildTable(table, targets, nullptr, counts) ==
                       engine::paradox::RebuildOutcome::Done &&
                   counts.kept == records;
        },
        [&] {
            std::error_code ignored;
            for (const std::string& dir : {copies, out})
                for (const auto& entry : fs::directory_iterator(dir, ignored)) fs::remove(entry.path(), ignored);
        });
    std::error_code ignored;
    fs::remove_all(copies, ignored);
    fs::remove_all(out, ignored);
    for (const std::string& file : family) engine::paradox::RemoveFile(file);
    if (!comparison) {
        std::fprintf(stderr, "rebuild-bench: the rebuild failed or lost records\n");
        return 2;
    }
    return bench::Report("rebuild", records, tableBytes, "copy", "rebuild", *comparison, kGoal) ? 0 : 1;
}
