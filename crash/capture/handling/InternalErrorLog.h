#pragma once
#include <string>
#include <vector>

namespace faultra {

// Where the runtime's vendor asks for internal error logs (not the program's
// maker: these are faults of the runtime itself).
extern const char* const kSupportAddress;

// Filled by the handler: class of the exception it was handling.
extern std::string (*HandledExceptionClass)();
// Filled by the mail-client channel: hands a file to the user's mail program.
extern bool (*SendFileByMailClient)(const std::string& address, const std::string& subject, const std::string& body,
                                    const std::string& filePath);

// The runtime's own fault, reported to developers only: nothing happens for
// EAbort or when the program runs neither in the development environment nor
// under a debugger. Otherwise a debugger-output line, a "<program>.log" file
// (or one in the runtime's data folder) and a question whether to send it.
// Called inside the handler of what went wrong.
void ReportInternalError(const std::string& sectionText);

// The parts of the log's text, for building and testing it apart.
struct InternalErrorFacts {
    std::string date;
    std::string operatingSystem;
    std::string dump;
    std::string section;
    std::string lastException;
    std::string addressLine;
    std::string exceptionClass;
    std::string message;
    std::vector<std::string> callStack;  // one line each, without line ends
};
std::string InternalErrorText(const InternalErrorFacts& facts);

// "$0040100A - [00400000] C:\p\Mendora.exe - Unit - Class - Proc - 12[3]"
std::string AddressLine(const void* address);
// "$24 $8B ..." of the 32 bytes at the address, or "" when not readable.
std::string DumpText(const void* address);

}  // namespace faultra
