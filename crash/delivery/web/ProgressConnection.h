#pragma once
#include <string>

#include "crash/delivery/web/HttpConnection.h"

namespace faultra {

// The send-progress window as a tracker submission drives it.
class TTrackerProgress {
public:
    virtual ~TTrackerProgress() = default;
    // A number of the options' texts: "Connecting with server..." (114) and so on.
    virtual void Status(int textNumber) = 0;
    virtual void Position(int percent) = 0;
};

// The web form client of the report channels: its notifications become the
// progress window's status texts and a bar that never moves backwards.
class THTTPConnection : public THTTPConnectionBase {
public:
    THTTPConnection(const std::string& url, const std::string& proxy, TTrackerProgress& progress);
    void Notify(THTTPNotify code, int value = 0) override;

private:
    void MoveTo(int percent);

    TTrackerProgress& progress_;
    int position_ = 0;
};

}  // namespace faultra
