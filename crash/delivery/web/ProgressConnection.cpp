/*
 * Turns the form client's notifications into status texts and bar positions for the progress
 * window. Connecting resets the bar to 0 and moves it to 5, and each later step before sending
 * adds 5. Sending maps its percentage onto 35 to 100, and the closing notifications jump to 100.
 * MoveTo drops any position below the current one, so the bar never goes back within a connection.
 */
#include "crash/delivery/web/ProgressConnection.h"

#include <cmath>

namespace faultra {

namespace {

constexpr int kStep = 5;
// The sending share fills the bar from here to its end.
constexpr int kSendingStart = 35;

// A code without a text here gives 0.
int StatusText(THTTPNotify code) {
    switch (code) {
        case THTTPNotify::Connecting:
            return 114;
        case THTTPNotify::Connected:
            return 115;
        case THTTPNotify::LoggingIn:
            return 113;
        case THTTPNotify::SelectingProject:
            return 118;
        case THTTPNotify::Searching:
            return 119;
        case THTTPNotify::Modifying:
            return 120;
        case THTTPNotify::Sending:
            return 116;
        case THTTPNotify::Sent:
            return 117;
        case THTTPNotify::Disconnecting:
            return 121;
        case THTTPNotify::Disconnected:
            return 122;
    }
    return 0;
}

}  // namespace

THTTPConnection::THTTPConnection(const std::string& url, const std::string& proxy, TTrackerProgress& progress)
    : THTTPConnectionBase(url, proxy), progress_(progress) {}

void THTTPConnection::MoveTo(int percent) {
    if (percent < position_) return;
    position_ = percent;
    progress_.Position(percent);
}

void THTTPConnection::Notify(THTTPNotify code, int value) {
    progress_.Status(StatusText(code));
    switch (code) {
        case THTTPNotify::Connecting:
            position_ = 0;
            progress_.Position(0);
            MoveTo(kStep);
            break;
        case THTTPNotify::Connected:
        case THTTPNotify::LoggingIn:
        case THTTPNotify::SelectingProject:
        case THTTPNotify::Searching:
        case THTTPNotify::Modifying:
            MoveTo(position_ + kStep);
            break;
        case THTTPNotify::Sending:
            // Halves round to even.
            MoveTo(kSendingStart + static_cast<int>(std::lrint(value * (100 - kSendingStart) / 100.0)));
            break;
        case THTTPNotify::Sent:
        case THTTPNotify::Disconnecting:
        case THTTPNotify::Disconnected:
            MoveTo(100);
            break;
    }
}

}  // namespace faultra
