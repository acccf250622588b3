#include "crash/capture/delivery/MailChannel.h"

#include "crash/capture/delivery/SendingProgress.h"
#include "crash/config/EnvironmentReferences.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/delivery/SmtpDelivery.h"

namespace faultra {
namespace {

enum MailChannel : uint8_t { kNoMail = 0, kMailProgram = 1, kSmtpServer = 2, kSmtpServerMode = 3 };

bool SendThroughSmtp(const ExceptionBeingHandled& exception, const std::vector<TReportAttachment>& attachments,
                     const std::string& body, const DeliveryContext& context) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    TSmtpRequest request;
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
    const bool sent = SendBySmtp(request, TSmtpSettings{}, progress);
    progress.Close();
    return sent;
}

}  // namespace

bool SendMailOnce(const ExceptionBeingHandled& exception, const std::vector<TReportAttachment>& attachments,
                  const std::string& textToSend, const DeliveryContext& context) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    std::string body = options.MailBody();
    if (options.ReportInMessageBody()) body += "\r\n\r\n\r\n" + textToSend;
    switch (options.MailDelivery()) {
        case kSmtpServer:
        case kSmtpServerMode:
            return SendThroughSmtp(exception, attachments, body, context);
        default:
            return false;
    }
}

}  // namespace faultra
