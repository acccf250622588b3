#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace bench {

// Medians, in seconds, of an operation and of the baseline it is held
// against, run alternately in the same process so that both meet the same
// cache and the same neighbours.
struct Comparison {
    double baseline;
    double subject;
    double ratio() const { return subject / baseline; }
};

constexpr int kRuns = 5;

// Empty when any run fails. `tidy`, untimed, follows each pair of runs.
std::optional<Comparison> CompareMedians(const std::function<bool()>& baseline, const std::function<bool()>& subject,
                                         const std::function<void()>& tidy = nullptr);

// The peak working set of this process so far, in MB.
double PeakWorkingSetMb();

// Writes what the system still holds of a file to the disk, so that the next
// timed run does not pay for an earlier one's writing.
void FlushToDisk(const std::string& path);

// Prints the comparison, its ratio against `goal` and the peak working set;
// true when the ratio meets the goal.
bool Report(const std::string& what, uint64_t records, uint64_t tableBytes, const std::string& baselineName,
            const std::string& subjectName, const Comparison& comparison, double goal);

}  // namespace bench
