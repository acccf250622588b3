/*
 * Recognises the end of a batch run by the closing lines of the log in the Memo1 control, and
 * polls for them until a timeout.
 */
#include "BatchLog.h"

#include "tests/support/GuiDriver.h"

namespace testsupport {

const std::string kBatchLogTail = std::string(60, '-') + "\r\n                   Procedimento concluído!\r\n";

bool WaitForBatchEnd(HWND mainWindow, DWORD timeoutMs) {
    return WaitUntil(
        [&] {
            const std::string log = Text(FindByName(mainWindow, "Memo1"));
            // The size check comes first, so the start position given to compare is never computed
            // from a log shorter than the tail.
            return log.size() >= kBatchLogTail.size() &&
                   log.compare(log.size() - kBatchLogTail.size(), kBatchLogTail.size(), kBatchLogTail) == 0;
        },
        timeoutMs);
}

}  // namespace testsupport
