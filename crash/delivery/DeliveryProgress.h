#pragma once
#include <cstddef>
#include <string>

#include "crash/config/WarningCodes.h"

namespace faultra {

// What a channel shows while it sends (the send-progress window, when one is
// open) and where it reports its failures (the runtime's warnings).
class TDeliveryProgress {
public:
    virtual ~TDeliveryProgress() = default;
    // The status line: a text of the options by its number.
    virtual void Status(int textNumber) = 0;
    // The recipient being served, for the status line's prefix.
    virtual void Recipient(size_t number, size_t total) = 0;
    // The bar (0 to 100); it never moves back within one recipient.
    virtual void Position(int percent) = 0;
    // The window goes; later calls show nothing.
    virtual void Close() = 0;
    // The text is recorded as it stands.
    virtual void Warning(TFaultraLogErrorCode code, const std::string& text) = 0;
};

}  // namespace faultra
