#pragma once
#include <windows.h>
#include <wininet.h>

#include <string>

namespace faultra {

// The platform's internet library, loaded for one connection or upload and
// unloaded with this object. Usable only when the library and every one of
// the functions below were found.
class TWinInetLibrary {
public:
    TWinInetLibrary();
    ~TWinInetLibrary();
    TWinInetLibrary(const TWinInetLibrary&) = delete;
    TWinInetLibrary& operator=(const TWinInetLibrary&) = delete;

    bool Usable() const { return usable_; }

    // The text of a failed call: the library's last response text when it
    // has one, else the library's own text for the code (empty when it has
    // none).
    std::string ErrorText(DWORD code) const;
    // The connection, send and receive timeouts of the session and its
    // requests end with the time budget of the channel running on this
    // thread.
    void BoundByBudget(HINTERNET internet) const;
    // A piece of a request's answer as text; false when it cannot be read.
    bool QueryText(HINTERNET request, DWORD info, std::string& text) const;

    decltype(&::InternetOpenA) InternetOpenA = nullptr;
    decltype(&::InternetConnectA) InternetConnectA = nullptr;
    decltype(&::HttpOpenRequestA) HttpOpenRequestA = nullptr;
    decltype(&::HttpAddRequestHeadersA) HttpAddRequestHeadersA = nullptr;
    decltype(&::HttpSendRequestA) HttpSendRequestA = nullptr;
    decltype(&::HttpSendRequestExA) HttpSendRequestExA = nullptr;
    decltype(&::InternetWriteFile) InternetWriteFile = nullptr;
    decltype(&::HttpEndRequestA) HttpEndRequestA = nullptr;
    decltype(&::HttpQueryInfoA) HttpQueryInfoA = nullptr;
    decltype(&::InternetCloseHandle) InternetCloseHandle = nullptr;
    decltype(&::InternetQueryOptionA) InternetQueryOptionA = nullptr;
    decltype(&::InternetSetOptionA) InternetSetOptionA = nullptr;
    decltype(&::FtpOpenFileA) FtpOpenFileA = nullptr;
    decltype(&::InternetGetLastResponseInfoA) InternetGetLastResponseInfoA = nullptr;
    decltype(&::InternetOpenUrlA) InternetOpenUrlA = nullptr;
    decltype(&::InternetReadFile) InternetReadFile = nullptr;
    decltype(&::InternetGetConnectedState) InternetGetConnectedState = nullptr;

private:
    HMODULE module_ = nullptr;
    bool usable_ = false;
};

// The library's own text for an error code; null when it has none.
const char* WinInetErrorText(DWORD code);

}  // namespace faultra
