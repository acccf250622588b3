// Benchmark of verification: writes a keyed table of 1,000,000 records, then
// times TUVerifyTable against a plain sequential read of the same family files
// in the same run, and prints the ratio and the peak working set.
//   pxbench [folder] [records]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/PathPieces.h"
#include "engine/Engine.h"
#include "engine/TableUtility.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/FileReader.h"
#include "engine/paradox/TableWriter.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Wall time elapsed since `since`, in seconds. The steady clock keeps changes to the system time
// out of the rounds.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The Windows branch divides the peak working set in bytes by 1 MiB; the other branch treats
// ru_maxrss as kilobytes and divides by 1024.
double PeakWorkingSetMb() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return double(counters.PeakWorkingSetSize) / (1024 * 1024);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
#endif
}

// Record layout by column widths: Id at 0, Name at 4, Amount at 44, Day at 52 and Code at 56. Ids
// run from 1 upward, so records are appended in key order.
bool Generate(const std::string& path, long records) {
    using namespace engine::paradox;
    NewTable table;
    table.columns = {{kLong, 4, "Id"}, {kAlpha, 40, "Name"}, {kNumber, 8, "Amount"}, {kDate, 4, "Day"},
                     {kAlpha, 8, "Code"}};
    table.keyFields = 1;
    table.blockSizeCode = 4;
    TableWriter writer;
    if (!writer.create(path, table)) return false;
    std::vector<uint8_t> record(writer.recordSize());
    for (long i = 1; i <= records; ++i) {
        // Each record starts blank, so short strings leave zero padding.
        std::fill(record.begin(), record.end(), 0);
        WriteRecordInt(&record[0], 4, i);
        // For example, i = 2 gives 15838 and the name "cliente 15838". snprintf keeps at most 39
        // characters plus the NUL.
        std::snprintf(reinterpret_cast<char*>(&record[4]), 40, "cliente %ld", (i * 7919) % 100003);
        record[44] = 0xC0;  // a positive double
        record[45] = uint8_t(i);
        // For example, i = 12345 gives 730000 + 2345 = 732345.
        WriteRecordInt(&record[52], 4, 730000 + i % 5000);
        // Seven characters plus the NUL fill the 8-byte field; for example, i = 42 gives
        // "C000042".
        std::snprintf(reinterpret_cast<char*>(&record[56]), 8, "C%06ld", i % 1000000);
        if (!writer.append(record.data())) return false;
    }
    return writer.finish();
}

// Reads each file front to back in large pieces, as a copy program would.
uint64_t ReadSequentially(const std::vector<std::string>& paths) {
    std::vector<uint8_t> buffer(256 * 1024);
    uint64_t sum = 0;
    for (const std::string& path : paths) {
        engine::paradox::FileReader file;
        // A file that fails to open is skipped and adds no time.
        if (file.open(path) != engine::paradox::OpenResult::Ok) continue;
        for (uint64_t at = 0; at < file.size();) {
            const size_t got = file.readAt(at, buffer.data(), buffer.size());
            // A zero-length read ends the loop, so a file shorter than its reported size cannot
            // spin.
            if (got == 0) break;
            // One byte is summed per 512. The sum is printed later, which keeps the reads from
            // being optimised away.
            for (size_t i = 0; i < got; i += 512) sum += buffer[i];
            at += got;
        }
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    // With no record-count argument the default is 1,000,000; a non-numeric count gives 0 from
    // atol.
    const std::string folder = argc > 1 ? argv[1] : engine::PrivateDir();
    const long records = argc > 2 ? std::atol(argv[2]) : 1000000;
    const std::string table = base::JoinPath(folder, "BENCH.DB");
    const std::vector<std::string> family = {table, base::JoinPath(folder, "BENCH.PX")};

    auto start = Clock::now();
    if (!Generate(table, records)) {
        std::fprintf(stderr, "pxbench: cannot write %s\n", table.c_str());
        return 1;
    }
    // The reader is opened only to print the table's size in decimal megabytes.
    engine::paradox::FileReader size;
    size.open(table);
    std::printf("generated %ld records, %.1f MB, in %.2f s\n", records, double(size.size()) / 1e6, Seconds(start));
    size.close();

    // Best of three of each, all from a warm cache, so that neither side pays
    // for the disk or for a passing neighbour.
    ReadSequentially(family);
    uint64_t sum = 0;
    // Both times start at 1e9, so the first round's time always replaces them through min.
    double readTime = 1e9, verifyTime = 1e9;
    uint16_t session = 0, status = 0;
    int32_t level = -1;
    TUInit(&session);
    for (int round = 0; round < 3; ++round) {
        start = Clock::now();
        sum = ReadSequentially(family);
        readTime = std::min(readTime, Seconds(start));
        start = Clock::now();
        // Reads and verifies alternate within each round. status and level keep the last round's
        // values.
        status = TUVerifyTable(session, table.c_str(), "PARADOX", "", nullptr, 0, &level);
        verifyTime = std::min(verifyTime, Seconds(start));
    }
    TUExit(session);

    std::printf("sequential read %.3f s (checksum %llu)\n", readTime, static_cast<unsigned long long>(sum));
    std::printf("verify          %.3f s (status %u, level %d)\n", verifyTime, status, level);
    // The bound is only printed; the exit code does not depend on the ratio.
    std::printf("ratio           %.2f (bound 2.00)\n", verifyTime / readTime);
    std::printf("peak working set %.1f MB\n", PeakWorkingSetMb());
    std::remove(family[0].c_str());
    std::remove(family[1].c_str());
    // The program exits with 0 only when the last verification returned status 0 at level 0.
    return status == 0 && level == 0 ? 0 : 1;
}
