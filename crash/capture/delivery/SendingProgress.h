#pragma once
#include <optional>

#include "crash/config/ExceptionBeingHandled.h"
#include "crash/delivery/DeliveryProgress.h"
#include "crash/dialogs/SendProgress.h"

namespace faultra {

// A channel's progress on the send-progress window, when the options show
// one, and its failures among the runtime's warnings.
class TSendingProgress : public TDeliveryProgress {
public:
    TSendingProgress(const ExceptionBeingHandled& exception, bool canShowWindows);

    bool Shown() const { return window_.has_value(); }

    void Status(int textNumber) override;
    void Recipient(size_t number, size_t total) override;
    void Position(int percent) override;
    void Close() override;
    void Warning(TFaultraLogErrorCode code, const std::string& text) override;

private:
    const ExceptionBeingHandled& exception_;
    std::optional<TSendProgressWindow> window_;
    bool recipients_ = false;
};

}  // namespace faultra
