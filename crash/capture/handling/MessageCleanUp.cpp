/*
 * Replaces each control character below 32 except CR and LF, such as a tab, with a blank; bytes of
 * 128 and above are kept as they are.
 */
#include "crash/capture/handling/MessageCleanUp.h"

namespace faultra {

std::string CleanedMessage(const std::string& message) {
    std::string cleaned = message;
    for (char& c : cleaned)
        if (static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n') c = ' ';
    return cleaned;
}

}  // namespace faultra
