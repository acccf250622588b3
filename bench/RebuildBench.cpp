// rebuild-bench [folder] [records]: the rebuild of the benchmark table
// against a plain copy of its files, in the same process.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/PathPieces.h"
#include "bench/BenchTable.h"
#include "bench/Measure.h"
#include "engine/paradox/FileWriter.h"
#include "engine/paradox/Rebuild.h"

namespace fs = std::filesystem;

namespace {

// The backup alone is one copy; the new table is written once more.
constexpr double kGoal = 2.5;

}  // namespace

int main(int argc, char** argv) {
    const auto setUp = bench::SetUpBench(argc, argv, "rebuild-bench");
    if (!setUp) return 2;
    const std::vector<std::string>& family = setUp->family;
    const std::string copies = base::JoinPath(setUp->folder, "copy"), out = base::JoinPath(setUp->folder, "rebuild");
    if (!engine::paradox::MakeFolder(copies) || !engine::paradox::MakeFolder(out)) {
        std::fprintf(stderr, "rebuild-bench: cannot write in %s\n", setUp->folder.c_str());
        return 2;
    }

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
            return engine::paradox::RebuildTable(setUp->table, targets, nullptr, counts) ==
                       engine::paradox::RebuildOutcome::Done &&
                   counts.kept == setUp->records;
        },
        [&] {
            // What either side wrote and what it replaced go; the rebuilt table
            // stays, written out before the next pair.
            std::error_code ignored;
            for (const std::string& dir : {copies, out})
                for (const auto& entry : fs::directory_iterator(dir, ignored)) fs::remove(entry.path(), ignored);
            for (const std::string& file : family) bench::FlushToDisk(file);
        });
    std::error_code ignored;
    fs::remove_all(copies, ignored);
    fs::remove_all(out, ignored);
    for (const std::string& file : family) engine::paradox::RemoveFile(file);
    if (!comparison) {
        std::fprintf(stderr, "rebuild-bench: the rebuild failed or lost records\n");
        return 2;
    }
    return bench::Report("rebuild", setUp->records, setUp->tableBytes, "copy", "rebuild", *comparison, kGoal) ? 0 : 1;
}
