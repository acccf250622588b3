#pragma once
#include <string>
#include <vector>

#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// The temporary files of one delivery; an empty path stands for a file the
// options do not ask for.
struct DeliveryFiles {
    std::string logCopy;
    std::string xmlCopy;
    std::string lastHtmlPage;
    std::string screenshot;
    std::string minidump;
    std::string archive;
};

DeliveryFiles DeliveryFilesFor(const ExceptionBeingHandled& exception);

// The text the report sends: its own text, or the whole log's when the
// options ask for the whole log.
std::string TextToSend(const ExceptionBeingHandled& exception);

// Writes the log copy (the text to send, closed by three line breaks), the
// XML copy of the log and the last web page; a file that cannot be written
// is missing afterwards.
void WriteDeliveryFiles(const ExceptionBeingHandled& exception, const DeliveryFiles& files,
                        const std::string& textToSend);

// Deletes them all, the screenshot excepted (the handling deletes it after
// the repeat rule); the minidump's kept copy beside the log stays.
void DeleteDeliveryFiles(const DeliveryFiles& files);

}  // namespace faultra
