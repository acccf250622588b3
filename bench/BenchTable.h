#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Writes the benchmarks' keyed table (with its .PX): `records` records of 64
// bytes, keys 1..n in order, in the smallest block size (4, 16 or 32 KiB)
// that keeps it within the format's 65,535 blocks. False when it cannot be
// written.
bool WriteBenchTable(const std::string& path, uint64_t records);

// Bytes of a file, 0 when it cannot be opened.
uint64_t FileSize(const std::string& path);

// What both benchmarks start from: the arguments `[folder] [records]`, and
// the table written there.
struct BenchSetUp {
    std::string folder;
    uint64_t records;
    std::string table;                // BENCH.DB
    std::vector<std::string> family;  // the table and its .PX
    uint64_t tableBytes;
};
// Empty, having said why, when the table cannot be written.
std::optional<BenchSetUp> SetUpBench(int argc, char** argv, const char* program);

}  // namespace bench
