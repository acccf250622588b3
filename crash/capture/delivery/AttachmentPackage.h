#pragma once
#include <string>
#include <vector>

#include "crash/capture/delivery/DeliveryFiles.h"
#include "crash/capture/delivery/ReportDelivery.h"
#include "crash/config/ExceptionBeingHandled.h"
#include "crash/delivery/ReportAttachment.h"

namespace faultra {

// The files a channel sends, packed: the files the options name, the log
// copy (always for the web, for e-mail unless the report travels in the
// message body), the screenshot, the last web page and the XML copy; then
// the program's attached-files event may change the list, files that do
// not exist are dropped, and the rest goes into the archive (with the
// options' password). Answers the archive alone, or nothing when no file
// was left.
std::vector<TReportAttachment> PackAttachments(ExceptionBeingHandled& exception, const DeliveryFiles& files,
                                               bool forEmail, const DeliveryContext& context);

// The name a file is sent under (the options may stamp it).
std::string SentName(const ExceptionBeingHandled& exception, const std::string& path);

}  // namespace faultra
