/*
 * Shows a channel's progress on a send-progress window, which exists only when the options ask for
 * one, windows may be shown and a channel is configured. Without the window, every call except
 * Warning does nothing. Warning always goes to the runtime's warnings.
 */
#include "crash/capture/delivery/SendingProgress.h"

#include "crash/capture/Warnings.h"
#include "crash/config/ModuleOptionsEx.h"

namespace faultra {

TSendingProgress::TSendingProgress(const ExceptionBeingHandled& exception, bool canShowWindows)
    : exception_(exception) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    if (HasBit(options.SendFlags(), ShowSendProgress) && canShowWindows &&
        (options.MailDelivery() != 0 || options.WebDelivery() != 0))
        window_.emplace(options, !HasBit(options.SendFlags(), SendInBackground), exception.handlingDirectly);
}

void TSendingProgress::Status(int textNumber) {
    if (!window_) return;
    const std::string text = exception_.options->GetText(textNumber);
    // Once Recipient has been called, each later status goes to the recipient line and not to the
    // general status.
    if (recipients_)
        window_->SetRecipientStatus(text);
    else
        window_->SetStatus(text);
}

void TSendingProgress::Recipient(size_t number, size_t total) {
    recipients_ = true;
    if (window_) window_->SetRecipient(number, total);
}

void TSendingProgress::Position(int percent) {
    if (window_) window_->SetProgress(percent);
}

void TSendingProgress::Close() {
    if (window_) window_->Close();
}

void TSendingProgress::Warning(TFaultraLogErrorCode code, const std::string& text) { RecordWarning(code, text); }

}  // namespace faultra
