/*
 * Inspects a thrown object whose type may not be genuine. Its header must be readable, and its
 * type_info must carry one of the known runtime type_info vtables and a printable name. A library
 * exception's whole class-record chain must also be sound. Every other query goes through
 * TypeOfThrown and LibraryExceptionOf, so an object that fails these checks yields null, false or
 * an empty string.
 */
#include "crash/capture/ThrownObject.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iostream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <typeinfo>

#include "base/AsciiCase.h"
#include "base/MemoryAccess.h"
#include "crash/config/ThrownTypes.h"
#include "rtl/Exceptions.h"
#include "rtl/ThrownObjects.h"

namespace faultra {
namespace {

constexpr size_t kMaxClassName = 255;
constexpr uint32_t kLargeInstance = 1024;

// A class name that can be read and holds printable characters only.
bool SoundName(const char* name) {
    // At most 256 bytes are probed. The name must be non-empty and end in a NUL within them, so a
    // name that runs 256 bytes without a NUL fails.
    const size_t readable = base::ReadableBytes(name, kMaxClassName + 1);
    const void* end = readable ? std::memchr(name, 0, readable) : nullptr;
    if (!end || end == name) return false;
    return std::all_of(name, static_cast<const char*>(end), [](char c) { return static_cast<unsigned char>(c) >= 32; });
}

// A type_info is a vtable pointer and a name pointer; its vtable is one of
// the runtime library's type_info classes. Anything else is not a type, and
// asking it anything would call through a made-up vtable.
bool SoundTypeInfo(const std::type_info* type) {
    if (!base::IsReadable(type, 2 * sizeof(void*))) return false;
    const void* vtable = *reinterpret_cast<const void* const*>(type);
    // There is one sample per kind of type_info. Their vtables are read from the process's own
    // typeid objects once, on the first call.
    static const void* const known[] = {
        *reinterpret_cast<const void* const*>(&typeid(int)),                     // fundamental types
        *reinterpret_cast<const void* const*>(&typeid(std::exception)),          // classes without bases
        *reinterpret_cast<const void* const*>(&typeid(std::runtime_error)),      // one public base
        *reinterpret_cast<const void* const*>(&typeid(std::iostream)),           // several bases
        *reinterpret_cast<const void* const*>(&typeid(const char*)),             // pointers
        *reinterpret_cast<const void* const*>(&typeid(int rtl::Exception::*)),   // pointers to members
        *reinterpret_cast<const void* const*>(&typeid(std::float_round_style)),  // enumerations
    };
    if (std::find(std::begin(known), std::end(known), vtable) == std::end(known)) return false;
    // The second pointer-sized word of a type_info is the name pointer.
    return SoundName(reinterpret_cast<const char* const*>(type)[1]);
}

bool SoundRecord(const rtl::ClassInfo* info) {
    // A class record must be readable, must point to itself through self, and must have a sound
    // name.
    return base::IsReadable(info, sizeof *info) && info->self == info && SoundName(info->className);
}

}  // namespace

const std::type_info* TypeOfThrown(const void* object) {
    if (!object) return nullptr;
    const void* header = rtl::ThrownObjectHeader(object);
    if (!base::IsReadable(header, rtl::ThrownObjectHeaderSize())) return nullptr;
    const std::type_info* type = rtl::ThrownTypeOf(object);
    return SoundTypeInfo(type) ? type : nullptr;
}

const rtl::Exception* LibraryExceptionOf(const void* object) {
    const std::type_info* type = TypeOfThrown(object);
    if (!type) return nullptr;
    const auto* exception = CaughtAs<rtl::Exception>(*type, object);
    if (!exception || !base::IsReadable(exception, sizeof *exception)) return nullptr;
    // Every record up the parent chain is checked, because later callers walk the chain and read
    // each record's name.
    for (const rtl::ClassInfo* info = exception->classInfo(); info; info = info->parent)
        if (!SoundRecord(info)) return nullptr;
    const uint32_t size = exception->classInfo()->instanceSize;
    // An instance of up to 1024 bytes passes on the sizeof check alone. A larger instanceSize,
    // such as 4096, must be readable in full from the object's start.
    if (size > kLargeInstance && !base::IsReadable(exception, size)) return nullptr;
    return exception;
}

bool IsValidObject(const void* object) {
    const std::type_info* type = TypeOfThrown(object);
    if (!type) return false;
    // A type that is not caught as rtl::Exception only needs a sound type_info; one that is caught
    // as rtl::Exception must also pass LibraryExceptionOf.
    return !CaughtAs<rtl::Exception>(*type, object) || LibraryExceptionOf(object);
}

// EAbort and every class that names it among its ancestors are never reportable.
bool IsReportable(const void* object) { return IsValidObject(object) && !InheritsFrom(object, "EAbort"); }

bool InheritsFrom(const void* object, const char* className) {
    // Names compare after trimming and ASCII upper-casing, so " eabort" matches "EAbort".
    const std::string wanted = base::TrimmedUpperAscii(className);
    if (const rtl::Exception* exception = LibraryExceptionOf(object)) {
        for (const rtl::ClassInfo* info = exception->classInfo(); info; info = info->parent)
            if (base::TrimmedUpperAscii(info->className) == wanted) return true;
        return false;
    }
    const std::type_info* type = TypeOfThrown(object);
    // An rtl::Exception that failed LibraryExceptionOf answers false rather than falling back to
    // its C++ type names.
    if (!type || CaughtAs<rtl::Exception>(*type, object)) return false;
    for (const std::string& name : TypeAndBaseNames(*type))
        if (base::TrimmedUpperAscii(name.c_str()) == wanted) return true;
    return false;
}

bool IsExternalException(const void* object) { return InheritsFrom(object, "EExternal"); }

std::string ClassNameOf(const void* object) {
    // A library exception reports its class record's name, and any other type its demangled C++
    // name.
    if (const rtl::Exception* exception = LibraryExceptionOf(object)) return exception->className();
    const std::type_info* type = TypeOfThrown(object);
    return type ? DemangledName(*type) : std::string();
}

std::string MessageOf(const void* object) {
    const std::type_info* type = TypeOfThrown(object);
    if (!type) return {};
    // A library exception that fails the checks gives no message. A type catchable as
    // std::exception gives what(), and every other type gives nothing.
    if (CaughtAs<rtl::Exception>(*type, object) && !LibraryExceptionOf(object)) return {};
    if (const auto* exception = CaughtAs<std::exception>(*type, object)) return exception->what();
    return {};
}

}  // namespace faultra
