/*
 * Sends the reports that earlier deliveries left in the outbox. SendOutbox takes a try-lock so
 * only one pass runs, rebuilds a letter for each entry from its stored facts and text, and sends
 * each owed channel through SendOwed; success marks the archive taken, and failure disables that
 * channel for the rest of the pass. StartSendingOutbox runs the same pass on a thread that owns a
 * heap copy of the options. WaitForOutboxSending must follow it: it waits within the send budget,
 * cancels on timeout and clears outboxThread, the only state the two share.
 */
#include "crash/capture/delivery/OutboxSending.h"

#include <windows.h>

#include <memory>
#include <mutex>

#include "crash/capture/delivery/MailChannel.h"
#include "crash/capture/delivery/Outbox.h"
#include "crash/capture/delivery/SendingProgress.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/delivery/SendBudget.h"
#include "crash/delivery/WebDelivery.h"

namespace faultra {
namespace {

// Time the thread gets after EndSending before its handle is closed whether it has finished or
// not.
constexpr DWORD kCancelGraceMs = 1000;

// Only try-locked, so a second pass returns at once instead of queueing behind the first.
std::mutex sending;
// Set by StartSendingOutbox and cleared only by WaitForOutboxSending; while it is set no second
// thread starts.
HANDLE outboxThread = nullptr;

// Builds from the module file name and then Assigns the settings, giving the letter or thread
// options that outlive the caller's.
std::unique_ptr<TFaultraModuleOptionsEx> CopyOf(const TFaultraModuleOptionsEx& options) {
    auto copy = std::make_unique<TFaultraModuleOptionsEx>(options.ModuleFileName());
    copy->Assign(&options);
    return copy;
}

// An unopenable file or a failed read yields an empty string, because the text is cut to the bytes
// actually read.
std::string ReadWhole(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    if (!ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) read = 0;
    CloseHandle(file);
    text.resize(read);
    return text;
}

// One owed channel, quietly (no window, no events: the program did not
// just fail).
bool SendOwed(const TOutboxEntry& entry, TOwedChannel channel, ExceptionBeingHandled& letter) {
    const std::string archive = entry.ArchivePath(channel);
    std::vector<TReportAttachment> attachments;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A zero-length archive stands for a report without files, so the entry is sent with no
    // attachment.
    if (GetFileAttributesExA(archive.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow != 0)
        attachments.push_back({archive, "BugReport.zip"});
    // Runs no program events, and the false shows no windows.
    const DeliveryContext context{[](const std::function<void()>&) {}, false};
    TSendBudgetScope budget;
    if (channel == TOwedChannel::Mail) return SendMailOnce(letter, attachments, letter.reportText, context);
    TSendingProgress progress(letter, false);
    return SendByWeb({static_cast<TWebChannel>(letter.options->WebDelivery()), letter, attachments,
                      entry.facts.customWebFields, false},
                     progress)
        .sent;
}

DWORD WINAPI OutboxThreadBody(void* parameter) {
    // Takes ownership of the copy released by StartSendingOutbox and deletes it when the thread
    // ends.
    const std::unique_ptr<TFaultraModuleOptionsEx> options(static_cast<TFaultraModuleOptionsEx*>(parameter));
    try {
        SendOutbox(*options);
    } catch (...) {
    }
    return 0;
}

}  // namespace

void SendOutbox(const TFaultraModuleOptionsEx& options) {
    // A call made while another pass holds the lock returns without sending.
    std::unique_lock<std::mutex> only(sending, std::try_to_lock);
    if (!only.owns_lock()) return;
    TOutbox outbox(options);
    // Indexed like owes: Mail is 0 and Web is 1, following the enum's order.
    bool usable[2] = {options.MailDelivery() != 0, options.WebDelivery() != 0};
    for (const TOutboxEntry& entry : outbox.Entries()) {
        ExceptionBeingHandled letter(nullptr, nullptr, false);
        letter.options = CopyOf(options);
        letter.bugIdentifier = entry.bugIdentifier;
        letter.thrown.reportTypeName = entry.facts.exceptionClass;
        letter.thrown.reportMessage = entry.facts.exceptionMessage;
        letter.choices.reproduceSteps = entry.facts.reproduceSteps;
        // The text to send is read back from the entry's own file.
        letter.setReportText(ReadWhole(entry.TextPath()));
        for (const TOwedChannel channel : {TOwedChannel::Mail, TOwedChannel::Web}) {
            const int index = static_cast<int>(channel);
            // A channel no longer configured leaves its archive for when it
            // is again; one that failed would fail for the rest as well.
            if (!entry.owes[index] || !usable[index]) continue;
            if (SendOwed(entry, channel, letter)) {
                outbox.Taken(entry, channel);
            } else {
                usable[index] = false;
                // Cutting the folder's length off the stem leaves just the entry's name for the
                // log.
                outbox.Note("not sent " + entry.stem.substr(outbox.Folder().size()));
            }
        }
        // Once both channels have failed, the remaining entries stay for a later pass.
        if (!usable[0] && !usable[1]) return;
    }
}

void StartSendingOutbox(const TFaultraModuleOptionsEx& options) {
    if (outboxThread != nullptr || (options.MailDelivery() == 0 && options.WebDelivery() == 0)) return;
    // Ownership passes to the thread; if the thread cannot be created, the copy is deleted here.
    TFaultraModuleOptionsEx* copy = CopyOf(options).release();
    outboxThread = CreateThread(nullptr, 0, OutboxThreadBody, copy, 0, nullptr);
    if (outboxThread == nullptr) delete copy;
}

void WaitForOutboxSending() {
    if (outboxThread == nullptr) return;
    // On timeout EndSending asks the send to stop, and the thread gets the grace period to return.
    if (WaitForSingleObject(outboxThread, SendBudgetMs()) == WAIT_TIMEOUT) {
        EndSending();
        WaitForSingleObject(outboxThread, kCancelGraceMs);
    }
    // Clearing the handle lets a later StartSendingOutbox start a new thread.
    CloseHandle(outboxThread);
    outboxThread = nullptr;
}

}  // namespace faultra
