/*
 * Records for a crash report the window that has keyboard focus, the cursor, and the window's
 * class name and text. When the calling thread has no focus, it falls back to the main thread's
 * GUI focus. The text comes from a WM_GETTEXT that gives up on hung windows, and it is passed
 * through MaskedControlText before it is stored.
 */
#include "crash/capture/FocusSnapshot.h"

#include "base/AsciiCase.h"

namespace faultra {
namespace {

constexpr int kTextLimit = 256;
// A window that does not answer within this time keeps its text.
constexpr UINT kAnswerMilliseconds = 200;

std::string TextOf(HWND window) {
    char text[kTextLimit + 1] = "";
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                             kAnswerMilliseconds, &length))
        return {};
    // length is the count of characters copied; if it reaches the buffer size, at most 256 are
    // kept.
    return std::string(text, length < sizeof text ? length : kTextLimit);
}

}  // namespace

std::string MaskedControlText(const std::string& className, LONG style, const std::string& text) {
    const std::string normalized = base::TrimmedUpperAscii(className);
    const bool edit = normalized.find("EDIT") != std::string::npos;
    const bool memo = normalized.find("MEMO") != std::string::npos;
    // Class names match by substring after trimming and ASCII upper-casing, so "TMaskEdit" counts
    // as an edit. ES_READONLY blanks both edits and memos, while ES_PASSWORD is applied only to
    // edits.
    if ((edit || memo) && (style & ES_READONLY)) return {};
    if (edit && (style & ES_PASSWORD)) return std::string(text.size(), '*');
    return text;
}

FocusSnapshot TakeFocusSnapshot(DWORD mainThreadId) {
    FocusSnapshot snapshot;
    snapshot.window = GetFocus();
    if (!snapshot.window) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (GetGUIThreadInfo(mainThreadId, &info)) snapshot.window = info.hwndFocus;
    }
    snapshot.cursor = GetCursor();
    if (!snapshot.window) return snapshot;
    char className[kTextLimit + 1] = "";
    GetClassNameA(snapshot.window, className, sizeof className);
    snapshot.className = className;
    // Text is read only from ANSI windows; a Unicode window keeps an empty text.
    if (!IsWindowUnicode(snapshot.window))
        snapshot.text =
            MaskedControlText(snapshot.className, GetWindowLongA(snapshot.window, GWL_STYLE), TextOf(snapshot.window));
    return snapshot;
}

}  // namespace faultra
