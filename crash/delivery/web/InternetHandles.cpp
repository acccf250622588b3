/*
 * Keeps the WinInet handles of a connection and runs each blocking WinInet call on its own worker
 * thread, waiting only as long as SendTimeLeft allows. When the wait runs out, every kept handle
 * is closed so that the stalled call returns. The caller then gets FALSE with
 * ERROR_INTERNET_TIMEOUT, while the worker may still finish later on the state it shares.
 */
#include "crash/delivery/web/InternetHandles.h"

#include <algorithm>
#include <memory>

#include "crash/delivery/SendBudget.h"

namespace faultra {

namespace {

constexpr DWORD kPollMs = 20;
// How long a call whose handles were closed may take to give up; Wine's
// library keeps waiting on a closed handle, and the call is left behind.
constexpr DWORD kGraceMs = 250;

// Shared by the caller and the worker, so an abandoned worker still writes into live memory.
struct TPendingCall {
    std::function<BOOL()> call;
    // Keeps the library loaded while the call may still run in it.
    HMODULE library = nullptr;
    BOOL result = FALSE;
    DWORD error = 0;
};

DWORD WINAPI RunCall(void* parameter) {
    const std::unique_ptr<std::shared_ptr<TPendingCall>> pending(
        static_cast<std::shared_ptr<TPendingCall>*>(parameter));
    TPendingCall& state = **pending;
    state.result = state.call();
    // The last error is per thread, so it is captured here for Call to restore on the caller's
    // thread.
    state.error = GetLastError();
    // Drops the module reference that Call took.
    if (state.library != nullptr) FreeLibrary(state.library);
    return 0;
}

}  // namespace

HINTERNET TInternetHandles::Keep(HINTERNET handle) {
    if (handle != nullptr) handles_.push_back(handle);
    return handle;
}

BOOL TInternetHandles::Close(HINTERNET handle) {
    const auto kept = std::find(handles_.begin(), handles_.end(), handle);
    if (kept != handles_.end()) handles_.erase(kept);
    return Call([close = library_.InternetCloseHandle, handle] { return close(handle); });
}

bool TInternetHandles::CloseAll() {
    bool closed = true;
    // Closes in the reverse order of Keep, so requests go before their connection and session, and
    // every handle is closed even after a failure.
    for (; !handles_.empty(); handles_.pop_back()) closed &= library_.InternetCloseHandle(handles_.back()) != FALSE;
    return closed;
}

BOOL TInternetHandles::Call(std::function<BOOL()> call) {
    auto pending = std::make_shared<TPendingCall>();
    pending->call = std::move(call);
    // Takes a reference on the module holding InternetCloseHandle, which the worker releases when
    // it finishes.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<const char*>(reinterpret_cast<void*>(library_.InternetCloseHandle)),
                       &pending->library);
    auto* workerShare = new std::shared_ptr<TPendingCall>(pending);
    const HANDLE worker = CreateThread(nullptr, 0, RunCall, workerShare, 0, nullptr);
    if (worker == nullptr) {
        delete workerShare;
        if (pending->library != nullptr) FreeLibrary(pending->library);
        // Without a worker thread, the call runs inline with no time limit.
        return pending->call();
    }
    bool finished = false;
    // Waits in slices given by SendTimeLeft until the call ends or no time is left.
    for (DWORD wait; !finished && (wait = SendTimeLeft(kPollMs)) > 0;) {
        finished = WaitForSingleObject(worker, wait) == WAIT_OBJECT_0;
    }
    if (!finished) {
        CloseAll();
        WaitForSingleObject(worker, kGraceMs);
    }
    CloseHandle(worker);
    if (!finished) {
        SetLastError(ERROR_INTERNET_TIMEOUT);
        return FALSE;
    }
    SetLastError(pending->error);
    return pending->result;
}

BOOL TInternetHandles::Write(HINTERNET handle, std::string block) {
    return Call([write = library_.InternetWriteFile, handle, block = std::move(block)] {
        DWORD done = 0;
        return write(handle, block.data(), static_cast<DWORD>(block.size()), &done);
    });
}

}  // namespace faultra
