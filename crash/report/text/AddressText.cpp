/*
 * Formats an address as eight upper-case hexadecimal digits, so 0x1A2B becomes "00001A2B".
 */
#include "crash/report/text/AddressText.h"

#include <cstdio>

namespace faultra {

std::string AddressHex(uint32_t address) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", address);
    return text;
}

}  // namespace faultra
