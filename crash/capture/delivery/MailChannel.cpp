/*
 * Runs one e-mail delivery attempt over the channel the options select. SendMailOnce builds the
 * body: the options' body, plus the text to send after three line breaks when the report travels
 * in the body. It then dispatches on MailDelivery. Values 2 and 3 go to SendThroughSmtp, which
 * fills a TSmtpRequest and shows a progress window only when the context allows windows. Value 1
 * goes to SendThroughMailProgram. In each path, environment references in the subject and body are
 * expanded before sending.
 */
#include "crash/capture/delivery/MailChannel.h"

#include "crash/capture/RuntimeState.h"
#include "crash/capture/delivery/SendingProgress.h"
#include "crash/config/EnvironmentReferences.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/delivery/MailtoHandoff.h"
#include "crash/delivery/MapiMail.h"
#include "crash/delivery/ProcessMainWindow.h"
#include "crash/delivery/SmtpDelivery.h"

namespace faultra {
namespace {

// The values MailDelivery() is compared with. Any other value, kNoMail included, makes the attempt
// answer false.
enum MailChannel : uint8_t { kNoMail = 0, kMailProgram = 1, kSmtpServer = 2, kSmtpServerMode = 3 };

bool SendThroughSmtp(const ExceptionBeingHandled& exception, const std::vector<TReportAttachment>& attachments,
                     const std::string& body, const DeliveryContext& context) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    TSmtpRequest request;
    // Of the two SMTP values, only kSmtpServerMode sets serverMode.
    request.serverMode = options.MailDelivery() == kSmtpServerMode;
    request.sender = options.SenderAddress();
    request.host = options.SmtpServer();
    request.port = options.SmtpServerPort();
    request.user = options.SmtpLogin();
    request.password = options.SmtpLoginPassword();
    request.subject = ExpandEnvironmentReferences(options.MailSubjectLine());
    request.body = ExpandEnvironmentReferences(body);
    request.recipients = options.MailRecipients();
    request.attachments = attachments;
    TSendingProgress progress(exception, context.canShowWindows);
    const bool sent = SendBySmtp(request, InstalledSmtpSettings(), progress);
    // The progress window is closed whatever the result, before the result is returned.
    progress.Close();
    return sent;
}

// The mail program's MAPI library first; when that fails, the mailto
// program, with the plain body and the whole report (it takes no files).
bool SendThroughMailProgram(const ExceptionBeingHandled& exception, const std::vector<TReportAttachment>& attachments,
                            const std::string& body) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    // The mail program shows its own windows: no progress window here.
    TSendingProgress progress(exception, false);
    TMapiMailRequest request;
    request.recipients = options.MailRecipients();
    request.subject = ExpandEnvironmentReferences(options.MailSubjectLine());
    request.body = ExpandEnvironmentReferences(body);
    request.attachments = attachments;
    request.showDialog = HasBit(options.SendFlags(), ShowSendProgress);
    // Only the main thread's windows may own the mail program's dialogs.
    if (GetCurrentThreadId() == Runtime().mainThreadId) request.parent = ProcessMainWindow(GetCurrentProcessId());
    if (SendByMailClient(request, progress)) return true;
    // The mailto fallback uses the options' body, not the body built by SendMailOnce, and always
    // appends the exception's own report text after three line breaks. The subject is the one
    // already expanded in the request.
    return SendByMailto(options.MailRecipients(), request.subject,
                        ExpandEnvironmentReferences(options.MailBody()) + "\r\n\r\n\r\n" + exception.reportText,
                        progress);
}

}  // namespace

bool SendMailOnce(const ExceptionBeingHandled& exception, const std::vector<TReportAttachment>& attachments,
                  const std::string& textToSend, const DeliveryContext& context) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    std::string body = options.MailBody();
    // A body "Hi" with the report in the message body becomes "Hi", three CRLF pairs, then the
    // text to send.
    if (options.ReportInMessageBody()) body += "\r\n\r\n\r\n" + textToSend;
    switch (options.MailDelivery()) {
        case kSmtpServer:
        case kSmtpServerMode:
            return SendThroughSmtp(exception, attachments, body, context);
        case kMailProgram:
            return SendThroughMailProgram(exception, attachments, body);
        default:
            return false;
    }
}

}  // namespace faultra
