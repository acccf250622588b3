#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace faultra {

// One running process as the report's processes table shows it.
struct TFaultraProcessInfo {
    uint32_t Pid = 0;
    std::string ImagePath;
    std::string FileDescription;
    std::string FileVersion;
    uint32_t PriorityClass = 0;  // a priority class value, 0 when unknown
    uint32_t WorkingSet = 0;     // bytes, 0 when unknown
    uint32_t ThreadCount = 0;
};

// The running processes, sorted by Pid.
class TFaultraProcessesList {
public:
    size_t count() const { return records_.size(); }
    const TFaultraProcessInfo& operator[](size_t index) const { return *records_[index]; }
    // The record of `pid`, or null.
    const TFaultraProcessInfo* find(uint32_t pid) const;

    // Takes the system's process list anew; what cannot be asked stays empty.
    void RefreshProcesses();

private:
    TFaultraProcessInfo* findRecord(uint32_t pid);
    void addById(uint32_t pid, const std::string& fallbackPath);
    void addFromSnapshotEntry(uint32_t pid, const std::string& exeFile, long basePriority, uint32_t threads);
    void countThreads();

    std::vector<std::unique_ptr<TFaultraProcessInfo>> records_;
};

// The process list the report shows, made at its first use.
TFaultraProcessesList& RunningProcesses();

// "Normal", "Low", "High", "Real-Time", "Below-Normal", "Above-Normal"; empty
// for any other value.
std::string PriorityClassName(uint32_t priorityClass);

// The priority class a base priority falls in, for systems that give no
// other without rights on the process.
uint32_t PriorityClassOfBasePriority(long basePriority);

}  // namespace faultra
