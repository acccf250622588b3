/*
 * Holds one process-wide copy of the last page behind a mutex; each keep replaces it whole, and
 * each read returns a copy taken under the lock.
 */
#include "crash/capture/web/LastWebPage.h"

#include <mutex>

namespace faultra {
namespace {

std::mutex lock;
std::string kept;

}  // namespace

void KeepLastWebPage(const std::string& page) {
    std::lock_guard<std::mutex> hold(lock);
    kept = page;
}

std::string KeptLastWebPage() {
    std::lock_guard<std::mutex> hold(lock);
    return kept;
}

}  // namespace faultra
