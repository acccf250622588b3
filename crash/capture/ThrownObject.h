#pragma once
#include <string>
#include <typeinfo>

namespace rtl {
class Exception;
}

namespace faultra {

// The class tests on a thrown object. The runtime trusts no reference it is
// handed: every read is preceded by a readability check, and the class
// record of a library exception must pass a sanity check at every step.

// The object's type, from the C++ runtime's header in front of it; null when
// the header cannot be read.
const std::type_info* TypeOfThrown(const void* object);

// The library exception inside the object, when it is one and its class
// records are sound.
const rtl::Exception* LibraryExceptionOf(const void* object);

// Readable, with a readable type; a library exception's class records sound
// and, for instances above 1024 bytes, the whole instance readable.
bool IsValidObject(const void* object);
// Valid and not an EAbort.
bool IsReportable(const void* object);
// By class name, upper-cased and trimmed, through the parents; a C++ class
// that is no library exception answers to its own and its bases' names.
bool InheritsFrom(const void* object, const char* className);
// Raised by the processor or the system (an EExternal).
bool IsExternalException(const void* object);

// The class name a report shows, and the message ("" when it has none).
std::string ClassNameOf(const void* object);
std::string MessageOf(const void* object);

}  // namespace faultra
