/*
 * Times benchmark work and reports it. CompareMedians runs a baseline and a subject in alternating
 * pairs, with an untimed warm-up and an optional untimed tidy step, and reduces each side to its
 * median. Report prints that pair with its ratio and the peak working set. FlushToDisk lets the
 * tidy step push written files out between timed runs.
 */
#include "bench/Measure.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>  // after windows.h, which it needs
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace bench {

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Takes a copy to sort; with the five runs of kRuns, the third value is the median.
    return values[values.size() / 2];
}

std::optional<double> Seconds(const std::function<bool()>& work) {
    const auto start = std::chrono::steady_clock::now();
    // A failed run gives no time at all.
    if (!work()) return std::nullopt;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::optional<Comparison> CompareMedians(const std::function<bool()>& baseline, const std::function<bool()>& subject,
                                         const std::function<void()>& tidy) {
    const bool warm = baseline();  // brings the table into the cache for both sides
    // Tidy runs even when the warm-up failed, so what it wrote is cleared before giving up.
    if (tidy) tidy();
    if (!warm) return std::nullopt;
    std::vector<double> base, measured;
    for (int run = 0; run < kRuns; ++run) {
        const auto b = Seconds(baseline);
        const auto s = Seconds(subject);
        // Tidied before the failure check, for the same reason.
        if (tidy) tidy();
        if (!b || !s) return std::nullopt;
        base.push_back(*b);
        measured.push_back(*s);
    }
    return Comparison{Median(base), Median(measured)};
}

double PeakWorkingSetMb() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return double(counters.PeakWorkingSetSize) / (1024 * 1024);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux, getrusage reports the peak in kilobytes, so one division gives megabytes.
    return double(usage.ru_maxrss) / 1024;
#endif
}

void FlushToDisk(const std::string& path) {
#ifdef _WIN32
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    // FlushFileBuffers needs a handle with write access, hence GENERIC_WRITE on a file that is
    // only flushed.
    FlushFileBuffers(file);
    CloseHandle(file);
#else
    const int file = open(path.c_str(), O_RDONLY);
    if (file < 0) return;
    fsync(file);
    close(file);
#endif
}

bool Report(const std::string& what, uint64_t records, uint64_t tableBytes, const std::string& baselineName,
            const std::string& subjectName, const Comparison& c, double goal) {
    std::printf("%s: %llu records, %.1f MB, median of %d runs each\n", what.c_str(),
                static_cast<unsigned long long>(records), double(tableBytes) / 1e6, kRuns);
    std::printf("  %-16s %.3f s\n", baselineName.c_str(), c.baseline);
    std::printf("  %-16s %.3f s\n", subjectName.c_str(), c.subject);
    std::printf("  ratio            %.2f (goal %.2f)\n", c.ratio(), goal);
    std::printf("  peak working set %.1f MB\n", PeakWorkingSetMb());
    std::fflush(stdout);
    return c.ratio() <= goal;
}

}  // namespace bench
