/*
 * Walks the parent chain of a class record, matching each trimmed, upper-cased name against the
 * wanted one; a null name counts as empty.
 */
#include "rtl/ClassInfo.h"

#include <string>

#include "base/AsciiCase.h"

namespace rtl {

bool InheritsFrom(const ClassInfo* info, const char* className) {
    const std::string wanted = base::TrimmedUpperAscii(className ? className : "");
    for (; info != nullptr; info = info->parent) {
        if (base::TrimmedUpperAscii(info->className ? info->className : "") == wanted) return true;
    }
    return false;
}

}  // namespace rtl
