#pragma once
#include <cstdint>

namespace faultra {

// How long one channel may take for a report, all its connections and
// replies together (default 60 s); an installation or a test may change it.
void SetSendBudgetMs(uint32_t milliseconds);
uint32_t SendBudgetMs();

// The budget of the channel running on this thread, from now until the
// scope ends.
class TSendBudgetScope {
public:
    TSendBudgetScope();
    ~TSendBudgetScope();
    TSendBudgetScope(const TSendBudgetScope&) = delete;
    TSendBudgetScope& operator=(const TSendBudgetScope&) = delete;

private:
    uint64_t previousDeadline_;
};

// Every send of the process is to stop: the user cancelled, and
// `AllowSending` opens the way again once that delivery is over.
void CancelSending();
void AllowSending();
// The program ends: sending stops and stays stopped.
void EndSending();
bool SendingCancelled();

// Milliseconds this thread's channel may still wait, at most `wanted`: 0 once
// its budget is spent or sending was cancelled.
uint32_t SendTimeLeft(uint32_t wanted);

}  // namespace faultra
