#include "rtl/ClassInfo.h"

#include <string>

#include "base/AsciiCase.h"

namespace rtl {
namespace {

std::string NormalizedName(const char* name) {
    std::string text(name ? name : "");
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return {};
    return base::UpperAscii(text.substr(first, last - first + 1));
}

}  // namespace

bool InheritsFrom(const ClassInfo* info, const char* className) {
    const std::string wanted = NormalizedName(className);
    for (; info != nullptr; info = info->parent) {
        if (NormalizedName(info->className) == wanted) return true;
    }
    return false;
}

}  // namespace rtl
