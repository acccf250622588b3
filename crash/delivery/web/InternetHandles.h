#pragma once
#include <functional>
#include <string>
#include <vector>

#include "crash/delivery/web/WinInetLibrary.h"

namespace faultra {

// The handles of one connection or upload, closed newest first, and the
// blocking calls made on them, which the time budget of the channel running
// on this thread and a cancel end: the library's own timeouts are not
// honoured everywhere, and a server that takes the connection and never
// answers would hold the channel for ever.
class TInternetHandles {
public:
    explicit TInternetHandles(const TWinInetLibrary& library) : library_(library) {}
    ~TInternetHandles() { CloseAll(); }
    TInternetHandles(const TInternetHandles&) = delete;
    TInternetHandles& operator=(const TInternetHandles&) = delete;

    // `handle` as given; null is not kept.
    HINTERNET Keep(HINTERNET handle);
    // Closes one handle, which may wait for the server (an FTP file waits
    // for the server to confirm it), within the budget like `Call`.
    BOOL Close(HINTERNET handle);
    // False when a close failed.
    bool CloseAll();

    // Runs `call` on a thread of its own. Once the budget is spent or
    // sending is cancelled, every handle is closed under it, which makes it
    // fail, and this answers FALSE with ERROR_INTERNET_TIMEOUT; a call that
    // does not return even then is left behind. So `call` owns whatever it
    // uses (captured by value or shared), never this thread's variables.
    BOOL Call(std::function<BOOL()> call);
    // Writes `block` to `handle` with `Call`.
    BOOL Write(HINTERNET handle, std::string block);

private:
    const TWinInetLibrary& library_;
    std::vector<HINTERNET> handles_;
};

}  // namespace faultra
