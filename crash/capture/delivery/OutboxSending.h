#pragma once

namespace faultra {

class TFaultraModuleOptionsEx;

// Sends what the outbox holds, oldest first, through the channels that
// still owe it, each within its time budget; a channel that fails is not
// tried again in this pass (it would fail for the rest as well), the other
// goes on. Only one such send runs
// at a time: a call while one runs returns at once.
void SendOutbox(const TFaultraModuleOptionsEx& options);

// The same on a thread of its own with a copy of the options, so that the
// program's start is not held up.
void StartSendingOutbox(const TFaultraModuleOptionsEx& options);

// Waits for that thread at most the channels' time budget, then cancels it
// and gives it a second more; what was not sent stays in the outbox.
void WaitForOutboxSending();

}  // namespace faultra
