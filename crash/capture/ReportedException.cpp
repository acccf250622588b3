#include "crash/capture/ReportedException.h"

#include <mutex>

namespace faultra {
namespace {

std::mutex lock;
const void* reportedObject = nullptr;
const void* reportedAddress = nullptr;

}  // namespace

void RememberReported(const void* object, const void* address) {
    std::lock_guard<std::mutex> hold(lock);
    reportedObject = object;
    reportedAddress = address;
}

bool IsReported(const void* object, const void* address) {
    std::lock_guard<std::mutex> hold(lock);
    return object && object == reportedObject && address == reportedAddress;
}

void ForgetReported(const void* object) {
    std::lock_guard<std::mutex> hold(lock);
    if (object && object == reportedObject) reportedObject = reportedAddress = nullptr;
}

}  // namespace faultra
