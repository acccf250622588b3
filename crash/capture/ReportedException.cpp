#include "crash/capture/ReportedException.h"

namespace faultra {
namespace {

// Per thread: an exception in flight belongs to the thread that raised it.
struct Reported {
    const void* object = nullptr;
    const void* address = nullptr;
};
thread_local Reported reported;

}  // namespace

void RememberReported(const void* object, const void* address) { reported = {object, address}; }

bool IsReported(const void* object, const void* address) {
    return object && object == reported.object && address == reported.address;
}

void ForgetReported(const void* object) {
    if (object && object == reported.object) reported = {};
}

}  // namespace faultra
