/*
 * Replaces the clipboard with a NUL-terminated CF_TEXT copy of the string. Once SetClipboardData
 * succeeds the system owns the memory, so it is freed here only when that call fails.
 */
#include "crash/capture/Clipboard.h"

#include <windows.h>

#include <cstring>

namespace faultra {

bool CopyTextToClipboard(const std::string& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    bool copied = false;
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
        std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
        GlobalUnlock(memory);
        copied = SetClipboardData(CF_TEXT, memory) != nullptr;
        if (!copied) GlobalFree(memory);
    }
    CloseClipboard();
    return copied;
}

}  // namespace faultra
