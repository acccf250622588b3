#pragma once
#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>

namespace faultra {

class TFaultraModuleOptionsEx;

// The send-progress window: a status line and a bar while a report is sent.
// It runs on a thread of its own, so that it stays responsive while the
// sending blocks; in direct handling (on the faulting thread) it runs on the
// caller's thread instead, and every operation handles the thread's pending
// window messages before and after its work. Closing it (Esc or the close
// box) cancels every send of the process (`CancelSending`); the operations
// then do nothing.
class TSendProgressWindow {
public:
    // Shows the window and waits until it has been activated. `inFront`:
    // centred and kept in front, else in the work area's bottom-right corner
    // with a tool window's frame.
    TSendProgressWindow(const TFaultraModuleOptionsEx& options, bool inFront, bool direct);
    // Closes it.
    ~TSendProgressWindow();
    TSendProgressWindow(const TSendProgressWindow&) = delete;
    TSendProgressWindow& operator=(const TSendProgressWindow&) = delete;

    void SetStatus(const std::string& text);
    // The status prefixed with "Message i/n: " (text 111) for the recipient set last.
    void SetRecipientStatus(const std::string& text);
    void SetRecipient(size_t number, size_t total);
    // The bar never moves back; a new recipient starts it again from 0.
    void SetProgress(int percent);
    void Close();

    // What the window's own thread shares with the sending one.
    struct Shared;

private:
    void PumpIfDirect() const;

    std::unique_ptr<Shared> shared_;
    HANDLE thread_ = nullptr;
    int progress_ = 0;
    size_t number_ = 0, total_ = 0;
};

// A send-progress window is open in this process (warnings of the sending
// are then shown in a message box too).
bool SendProgressWindowOpen();

}  // namespace faultra
