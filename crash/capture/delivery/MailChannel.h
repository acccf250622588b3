#pragma once
#include <string>
#include <vector>

#include "crash/capture/delivery/ReportDelivery.h"
#include "crash/delivery/ReportAttachment.h"

namespace faultra {

// One attempt of the e-mail channel the options select: through the
// configured SMTP server, straight to each recipient's mail exchanger, or
// through the user's mail program (with the mailto hand-off when that
// fails). The body carries the text to send when the options put the report
// in the message body.
bool SendMailOnce(const ExceptionBeingHandled& exception, const std::vector<TReportAttachment>& attachments,
                  const std::string& textToSend, const DeliveryContext& context);

}  // namespace faultra
