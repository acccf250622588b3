/*
 * Keeps a process-wide send budget and cancel state, plus a per-thread deadline. Each
 * TSendBudgetScope saves the thread's previous deadline, sets now plus the budget, and restores
 * the saved deadline when it is destroyed, so nested scopes unwind in order.
 */
#include "crash/delivery/SendBudget.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace faultra {
namespace {

std::atomic<uint32_t> budgetMs{60000};
std::atomic<bool> cancelled{false};
std::atomic<bool> ended{false};
// 0: no channel runs on this thread, only the callers' own timeouts apply.
thread_local uint64_t deadline = 0;

}  // namespace

void SetSendBudgetMs(uint32_t milliseconds) { budgetMs = milliseconds; }
uint32_t SendBudgetMs() { return budgetMs; }

TSendBudgetScope::TSendBudgetScope() : previousDeadline_(deadline) { deadline = GetTickCount64() + budgetMs; }
TSendBudgetScope::~TSendBudgetScope() { deadline = previousDeadline_; }

void CancelSending() { cancelled = true; }
// Copies ended, so after EndSending the cancellation cannot be lifted.
void AllowSending() { cancelled = ended.load(); }
void EndSending() {
    ended = true;
    cancelled = true;
}
bool SendingCancelled() { return cancelled; }

uint32_t SendTimeLeft(uint32_t wanted) {
    if (cancelled) return 0;
    if (deadline == 0) return wanted;
    const uint64_t now = GetTickCount64();
    // With 5000 ms left, wanted 30000 yields 5000.
    return now >= deadline ? 0 : static_cast<uint32_t>(std::min<uint64_t>(wanted, deadline - now));
}

}  // namespace faultra
