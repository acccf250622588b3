#pragma once
#include <cstdint>

namespace rtl {

// Class-information record of an exception class. Laid out so that a reader
// that trusts nothing can check it on raw memory: `self` points back at the
// record, `className` is a plain C string and `parent` leads to the base.
struct ClassInfo {
    const ClassInfo* self;
    const char* className;
    const ClassInfo* parent;
    uint32_t instanceSize;
};

// True when `info` or one of its parents is named `className`; names are
// compared upper-cased and trimmed, so equal classes of different modules match.
bool InheritsFrom(const ClassInfo* info, const char* className);

}  // namespace rtl
