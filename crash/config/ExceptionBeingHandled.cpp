/*
 * Builds the handled-exception state and keeps the shared record's report-text pointer in step
 * with its owned string.
 */
#include "crash/config/ExceptionBeingHandled.h"

#include "crash/config/ModuleOptionsEx.h"

namespace faultra {

ExceptionBeingHandled::ExceptionBeingHandled(void* object, void* address, bool libraryRaise)
    : object(object), receivedAddress(address), libraryRaise(libraryRaise) {}

ExceptionBeingHandled::~ExceptionBeingHandled() = default;

void ExceptionBeingHandled::setReportText(std::string text) {
    reportText = std::move(text);
    // The record points into `reportText`'s buffer, so the pointer is set again after every
    // assignment; it stays valid only while this object lives.
    record.ReportText = reportText.c_str();
}

}  // namespace faultra
