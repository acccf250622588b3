// verify-bench [folder] [records]: verification of the benchmark table
// against a plain sequential read of its files, in the same process.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/PathPieces.h"
#include "bench/BenchTable.h"
#include "bench/Measure.h"
#include "engine/Engine.h"
#include "engine/TableUtility.h"
#include "engine/paradox/FileReader.h"
#include "engine/paradox/FileWriter.h"

namespace {

constexpr double kGoal = 1.3;

// Reads each file front to back in large pieces, as a copy program would.
bool ReadSequentially(const std::vector<std::string>& paths) {
    std::vector<uint8_t> buffer(256 * 1024);
    uint64_t sum = 0;
    for (const std::string& path : paths) {
        engine::paradox::FileReader file;
        if (file.open(path) != engine::paradox::OpenResult::Ok) return false;
        for (uint64_t at = 0; at < file.size();) {
            const size_t got = file.readAt(at, buffer.data(), buffer.size());
            if (got == 0) return false;
            for (size_t i = 0; i < got; i += 512) sum += buffer[i];  // touch what was read
            at += got;
        }
    }
    return sum != 1;  // keeps the reads from being optimised away
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : engine::PrivateDir();
    const uint64_t records = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000;
    const std::string table = base::JoinPath(folder, "BENCH.DB");
    const std::vector<std::string> family = {table, base::JoinPath(folder, "BENCH.PX")};
    if (!bench::WriteBenchTable(table, records)) {
        std::fprintf(stderr, "verify-bench: cannot write %s\n", table.c_str());
        return 2;
    }

    const uint64_t tableBytes = bench::FileSize(table);
    uint16_t session = 0;
    TUInit(&session);
    const auto comparison = bench::CompareMedians([&] { return ReadSequentially(family); }, [&] {
        int32_t level = -1;
        return TUVerifyTable(session, table.c_str(), "PARADOX", "", nullptr, 0, &level) == 0 && level == 0;
    });
    TUExit(session);
    for (const std::string& file : family) engine::paradox::RemoveFile(file);
    if (!comparison) {
        std::fprintf(stderr, "verify-bench: the table did not verify at level 0\n");
        return 2;
    }
    return bench::Report("verify", records, tableBytes, "sequential read", "verify", *comparison, kGoal)
               ? 0
               : 1;
}
