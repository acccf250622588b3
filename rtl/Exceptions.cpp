/*
 * Defines the class-information records of the exception classes, each pointing at itself and its
 * parent, the texts EInOutError builds from a file error code, and ExceptionMessage, which finds
 * the text of any thrown value.
 */
#include "rtl/Exceptions.h"

#include <cstdio>

namespace rtl {

// The root has no parent, which ends the walk of InheritsFrom.
const ClassInfo Exception::Class = {&Exception::Class, "Exception", nullptr, sizeof(Exception)};
// Each parent named here forms the chain InheritsFrom walks and matches the C++ base declared in
// the header.
RTL_DEFINE_CLASS_INFO(EAbort, Exception);
RTL_DEFINE_CLASS_INFO(EExternal, Exception);
RTL_DEFINE_CLASS_INFO(EAccessViolation, EExternal);
RTL_DEFINE_CLASS_INFO(EStackOverflow, EExternal);
RTL_DEFINE_CLASS_INFO(EPrivilege, EExternal);
RTL_DEFINE_CLASS_INFO(EExternalException, EExternal);
RTL_DEFINE_CLASS_INFO(EIntError, EExternal);
RTL_DEFINE_CLASS_INFO(EDivByZero, EIntError);
RTL_DEFINE_CLASS_INFO(ERangeError, EIntError);
RTL_DEFINE_CLASS_INFO(EIntOverflow, EIntError);
RTL_DEFINE_CLASS_INFO(EMathError, EExternal);
RTL_DEFINE_CLASS_INFO(EInvalidOp, EMathError);
RTL_DEFINE_CLASS_INFO(EZeroDivide, EMathError);
RTL_DEFINE_CLASS_INFO(EOverflow, EMathError);
RTL_DEFINE_CLASS_INFO(EUnderflow, EMathError);
RTL_DEFINE_CLASS_INFO(EConvertError, Exception);
RTL_DEFINE_CLASS_INFO(EInOutError, Exception);

namespace {

// The texts a desktop program of this kind has always shown for file errors.
std::string InOutErrorText(uint32_t code) {
    switch (code) {
        case 2: return "File not found";
        case 3: return "Invalid filename";
        case 4: return "Too many open files";
        case 5: return "File access denied";
        case 100: return "Read beyond end of file";
        case 101: return "Disk full";
        case 106: return "Invalid numeric input";
        default: {
            char text[32];
            // An unlisted code such as 32 gives I/O error 32.
            std::snprintf(text, sizeof text, "I/O error %u", static_cast<unsigned>(code));
            return text;
        }
    }
}

}  // namespace

EInOutError::EInOutError(uint32_t errorCode)
    : Exception(&Class, InOutErrorText(errorCode)), errorCode_(errorCode) {}

std::string ExceptionMessage(std::exception_ptr error) {
    try {
        // A null pointer and any thrown value that is not a std::exception both fall through to
        // kUnknownErrorMessage.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return kUnknownErrorMessage;
}

}  // namespace rtl
