// verify-bench [folder] [records]: verification of the benchmark table
// against a plain sequential read of its files, in the same process.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTable.h"
#include "bench/Measure.h"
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
    const auto setUp = bench::SetUpBench(argc, argv, "verify-bench");
    if (!setUp) return 2;
    uint16_t session = 0;
    TUInit(&session);
    const auto comparison = bench::CompareMedians(
        [&] { return ReadSequentially(setUp->family); },
        [&] {
            int32_t level = -1;
            return TUVerifyTable(session, setUp->table.c_str(), "PARADOX", "", nullptr, 0, &level) == 0 && level == 0;
        });
    TUExit(session);
    for (const std::string& file : setUp->family) engine::paradox::RemoveFile(file);
    if (!comparison) {
        std::fprintf(stderr, "verify-bench: the table did not verify at level 0\n");
        return 2;
    }
    return bench::Report("verify", setUp->records, setUp->tableBytes, "sequential read", "verify", *comparison, kGoal)
               ? 0
               : 1;
}
