// verify-bench [folder] [records]: verification of the benchmark table
// against a plain sequential read of its files, in the same process.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTable.h"
#include "bench/Measure.h"
#include "engine/TableUtility.h"
#include "engine/paradox/FileWriter.h"

namespace {

constexpr double kGoal = 1.3;

// Reads each file front to back straight into one buffer, as a copy program
// would, 512 KiB at a time: the most the engine's reader asks for at once.
// The baseline owes nothing to that reader.
bool ReadSequentially(const std::vector<std::string>& paths) {
    std::vector<uint8_t> buffer(512 * 1024);
    uint64_t sum = 0;
    for (const std::string& path : paths) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) return false;
        std::setvbuf(file, nullptr, _IONBF, 0);
        for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;)
            for (size_t i = 0; i < got; i += 512) sum += buffer[i];  // touch what was read
        std::fclose(file);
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
