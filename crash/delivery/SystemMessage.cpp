/*
 * Looks up the system text for an error code in the default language and strips trailing CR, LF
 * and spaces. It falls back to "error N" when FormatMessageA yields nothing.
 */
#include "crash/delivery/SystemMessage.h"

#include <windows.h>

namespace faultra {

std::string SystemMessage(int code) {
    char text[512] = "";
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace faultra
