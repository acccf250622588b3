#include "rtl/ThrownObjects.h"

#include <cxxabi.h>
#include <unwind.h>

#include <cstring>
#include <exception>

namespace rtl {
namespace {

// libstdc++'s __cxa_exception, which ends where the thrown object begins.
struct ExceptionHeader {
    std::type_info* exceptionType;
    void (*exceptionDestructor)(void*);
    void (*unexpectedHandler)();
    std::terminate_handler terminateHandler;
    ExceptionHeader* nextException;
    int handlerCount;  // catch blocks holding it; negative while it is rethrown
    int handlerSwitchValue;
    const unsigned char* actionRecord;
    const unsigned char* languageSpecificData;
    _Unwind_Ptr catchTemp;
    void* adjustedPtr;
    _Unwind_Exception unwindHeader;
};

const ExceptionHeader* HeaderOf(const void* object) { return static_cast<const ExceptionHeader*>(object) - 1; }

}  // namespace

size_t ThrownObjectHeaderSize() { return sizeof(ExceptionHeader); }

const void* ThrownObjectHeader(const void* object) { return HeaderOf(object); }

const std::type_info* ThrownTypeOf(const void* object) { return HeaderOf(object)->exceptionType; }

bool CatchEndsWithObject(const void* object) {
    // libstdc++'s per-thread exception globals: the innermost caught exception first.
    struct Globals {
        ExceptionHeader* caughtExceptions;
        unsigned int uncaughtExceptions;
    };
    const auto* globals = reinterpret_cast<const Globals*>(abi::__cxa_get_globals());
    const ExceptionHeader* header = HeaderOf(object);
    return globals->caughtExceptions == header && header->handlerCount == 1;
}

void* CurrentThrownObject() {
    // An exception_ptr holds nothing but the object's address.
    static_assert(sizeof(std::exception_ptr) == sizeof(void*));
    const std::exception_ptr current = std::current_exception();
    void* object = nullptr;
    std::memcpy(&object, &current, sizeof object);
    return object;
}

}  // namespace rtl
