#include "crash/capture/delivery/ReportDelivery.h"

#include <windows.h>

#include <functional>

#include "crash/capture/Clipboard.h"
#include "crash/capture/Warnings.h"
#include "crash/capture/delivery/AttachmentPackage.h"
#include "crash/capture/delivery/DeliveryFiles.h"
#include "crash/capture/delivery/KeptPackages.h"
#include "crash/capture/delivery/MailChannel.h"
#include "crash/capture/delivery/Outbox.h"
#include "crash/capture/delivery/OutboxSending.h"
#include "crash/capture/delivery/SendingProgress.h"
#include "crash/config/Events.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/delivery/SendBudget.h"
#include "crash/delivery/WebDelivery.h"

namespace faultra {
namespace {

enum Text { kInformationCaption = 0, kSentText = 144, kNotSentText = 145 };

// A channel between its events: the event before may stop it (a failure),
// each failed attempt is offered to the error event, whose handlers may ask
// for another, and the event after hears the result. Once the user has
// cancelled, no channel starts and no attempt is repeated.
bool RunChannel(ExceptionBeingHandled& exception, const DeliveryContext& context, TFaultraLogAction before,
                TFaultraLogAction after, const std::function<bool()>& attempt) {
    bool go = true;
    context.runEvent([&] { RaiseExceptionActionNotify(exception.record, before, go); });
    bool sent = false;
    if (go && !SendingCancelled()) {
        bool retry = false;
        do {
            {
                TSendBudgetScope budget;
                sent = attempt();
            }
            retry = false;
            if (!sent) context.runEvent([&] { RaiseExceptionErrorNotify(exception.record, after, retry); });
        } while (retry && !SendingCancelled());
    }
    bool result = sent;
    context.runEvent([&] { RaiseExceptionActionNotify(exception.record, after, result); });
    return sent;
}

// The uploads by HTTP and HTTPS and the trackers send the fields the
// program's handlers give; FTP has no place for them.
void AskCustomWebFields(const ExceptionBeingHandled& exception, const DeliveryContext& context,
                        std::vector<std::string>& fields) {
    if (exception.options->WebDelivery() == static_cast<int>(TWebChannel::Ftp)) return;
    context.runEvent([&] { RaiseCustomWebFieldsRequest(exception.record, fields); });
}

void TellResult(const TFaultraModuleOptionsEx& options, bool sent) {
    const UINT style = MB_TASKMODAL | MB_TOPMOST | MB_SERVICE_NOTIFICATION | (sent ? MB_ICONINFORMATION : MB_ICONERROR);
    MessageBoxA(nullptr, options.GetText(sent ? kSentText : kNotSentText).c_str(),
                options.GetText(kInformationCaption).c_str(), style);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void DeliverReport(ExceptionBeingHandled& exception, const DeliveryContext& context) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    std::vector<std::string> customWebFields;
    ClearWarning();
    const DeliveryFiles files = DeliveryFilesFor(exception);
    const std::string textToSend = TextToSend(exception);
    WriteDeliveryFiles(exception, files, textToSend);

    bool ok = true;
    bool userTold = false;
    std::vector<TReportAttachment> attachments;
    // Each channel owes the report until it took it, even if the program
    // ends in the middle.
    TOutbox outbox(options);
    TOutboxEntry waiting = outbox.NewEntry(exception.bugIdentifier);
    TReportFacts facts{
        exception.thrown.reportTypeName, exception.thrown.reportMessage, exception.choices.reproduceSteps, {}};
    outbox.Describe(waiting, facts);
    auto archiveOf = [&] { return attachments.empty() ? std::string() : files.archive; };
    if (options.MailDelivery() != 0) {
        attachments = PackAttachments(exception, files, true, context);
        outbox.Owe(waiting, TOwedChannel::Mail, archiveOf(), textToSend);
        ok = RunChannel(exception, context, TFaultraLogAction::SendingEmail, TFaultraLogAction::SentEmail,
                        [&] { return SendMailOnce(exception, attachments, textToSend, context); });
        if (ok) outbox.Taken(waiting, TOwedChannel::Mail);
    }
    if (options.WebDelivery() != 0) {
        // The web always carries the log copy, which the e-mail's archive may lack.
        if (options.MailDelivery() == 0 || options.ReportInMessageBody())
            attachments = PackAttachments(exception, files, false, context);
        outbox.Owe(waiting, TOwedChannel::Web, archiveOf(), textToSend);
        const bool webSent =
            RunChannel(exception, context, TFaultraLogAction::SendingWeb, TFaultraLogAction::SentWeb, [&] {
                AskCustomWebFields(exception, context, customWebFields);
                if (customWebFields != facts.customWebFields) {
                    facts.customWebFields = customWebFields;
                    outbox.Describe(waiting, facts);
                }
                TSendingProgress progress(exception, context.canShowWindows);
                const TWebDeliveryResult result = SendByWeb({static_cast<TWebChannel>(options.WebDelivery()), exception,
                                                             attachments, customWebFields, progress.Shown()},
                                                            progress);
                progress.Close();
                userTold = userTold || result.userTold;
                return result.sent;
            });
        if (webSent) outbox.Taken(waiting, TOwedChannel::Web);
        ok = ok && webSent;
    }

    if (!ok && HasBit(options.BehaviourFlags(), ClipboardOnSendFailure)) CopyTextToClipboard(exception.reportText);
    if (HasBit(options.SendFlags(), ShowSendResult) && !userTold) TellResult(options, ok);
    outbox.Release(waiting);
    if (!ok && HasBit(options.BehaviourFlags(), KeepPackageOnSendFailure)) {
        std::string folder = FolderOf(options.LogFileName(""));
        if (folder.empty()) folder = FolderOf(options.ModuleFileName());
        KeepPackage(files.archive, folder, SentName(exception, files.archive));
    }
    DeleteDeliveryFiles(files);
    // A cancel ends this delivery only; the next one may send again.
    AllowSending();
    // The way is open again: what waits goes now.
    if (ok) SendOutbox(options);
}

}  // namespace faultra
