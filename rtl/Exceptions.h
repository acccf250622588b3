#pragma once
#include <cstdint>
#include <exception>
#include <string>

#include "rtl/ClassInfo.h"

namespace rtl {

// Root of the program's exception classes. The class-information record
// pointer is the first field after the vtable pointer, at a fixed offset that
// a crash reporter can read from a raw object reference.
class Exception : public std::exception {
public:
    static const ClassInfo Class;

    explicit Exception(std::string message) : Exception(&Class, std::move(message)) {}

    const ClassInfo* classInfo() const { return classInfo_; }
    const char* className() const { return classInfo_->className; }
    bool inheritsFrom(const char* name) const { return InheritsFrom(classInfo_, name); }

    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    const char* what() const noexcept override { return message_.c_str(); }

protected:
    Exception(const ClassInfo* info, std::string message)
        : classInfo_(info), message_(std::move(message)) {}

private:
    const ClassInfo* classInfo_;
    std::string message_;
};

// Declares a class whose only addition is its own class-information record.
#define RTL_EXCEPTION_CLASS(Name, Parent)                                              \
    class Name : public Parent {                                                       \
    public:                                                                            \
        static const ::rtl::ClassInfo Class;                                           \
        explicit Name(std::string message) : Parent(&Class, std::move(message)) {}     \
                                                                                       \
    protected:                                                                         \
        Name(const ::rtl::ClassInfo* info, std::string message)                        \
            : Parent(info, std::move(message)) {}                                      \
    }

// Defines the record declared by RTL_EXCEPTION_CLASS (or by hand).
#define RTL_DEFINE_CLASS_INFO(Name, Parent) \
    const ::rtl::ClassInfo Name::Class = {&Name::Class, #Name, &Parent::Class, sizeof(Name)}

// Silent exception: stops an operation without any message.
RTL_EXCEPTION_CLASS(EAbort, Exception);
RTL_EXCEPTION_CLASS(EConvertError, Exception);

// Raised by the processor or the operating system rather than by a throw;
// carries the system's exception code and the faulting address.
class EExternal : public Exception {
public:
    static const ClassInfo Class;
    explicit EExternal(std::string message) : Exception(&Class, std::move(message)) {}

    uint32_t exceptionCode() const { return exceptionCode_; }
    const void* exceptionAddress() const { return exceptionAddress_; }
    void setOsException(uint32_t code, const void* address) {
        exceptionCode_ = code;
        exceptionAddress_ = address;
    }

protected:
    EExternal(const ClassInfo* info, std::string message) : Exception(info, std::move(message)) {}

private:
    uint32_t exceptionCode_ = 0;
    const void* exceptionAddress_ = nullptr;
};
RTL_EXCEPTION_CLASS(EAccessViolation, EExternal);
RTL_EXCEPTION_CLASS(EStackOverflow, EExternal);
RTL_EXCEPTION_CLASS(EPrivilege, EExternal);
// A system exception without a class of its own.
RTL_EXCEPTION_CLASS(EExternalException, EExternal);
RTL_EXCEPTION_CLASS(EIntError, EExternal);
RTL_EXCEPTION_CLASS(EDivByZero, EIntError);
RTL_EXCEPTION_CLASS(ERangeError, EIntError);
RTL_EXCEPTION_CLASS(EIntOverflow, EIntError);
RTL_EXCEPTION_CLASS(EMathError, EExternal);
RTL_EXCEPTION_CLASS(EInvalidOp, EMathError);
RTL_EXCEPTION_CLASS(EZeroDivide, EMathError);
RTL_EXCEPTION_CLASS(EOverflow, EMathError);
RTL_EXCEPTION_CLASS(EUnderflow, EMathError);

// A failed file operation; carries the operating system's error code.
class EInOutError : public Exception {
public:
    static const ClassInfo Class;

    explicit EInOutError(uint32_t errorCode);

    uint32_t errorCode() const { return errorCode_; }

private:
    uint32_t errorCode_;
};

// The message of a thrown value that is no exception and carries none; the
// crash reports show the same text.
inline constexpr const char kUnknownErrorMessage[] = "Unknown error message.";

// The message text of an exception of any kind, for the message boxes.
std::string ExceptionMessage(std::exception_ptr error);

}  // namespace rtl
