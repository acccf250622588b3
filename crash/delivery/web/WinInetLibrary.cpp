/*
 * Loads the platform's internet library by name at construction and resolves each function it uses
 * into the matching member pointer. The library is freed in the destructor, so the pointers are
 * only valid while the object lives. Usable is true only when the library loaded and every lookup
 * succeeded. The helpers build on these pointers. Error texts come from the server's last response
 * or from a built-in table. Timeouts are trimmed to the sending budget. Header values are read
 * into a buffer that grows as needed.
 */
#include "crash/delivery/web/WinInetLibrary.h"

#include <algorithm>
#include <vector>

#include "crash/delivery/SendBudget.h"

namespace faultra {

namespace {

template <typename Function>
bool Find(HMODULE module, const char* name, Function& function) {
    // The result goes through void* on its way to the function pointer type, and it is null when
    // the name is not exported.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return function != nullptr;
}

}  // namespace

TWinInetLibrary::TWinInetLibrary() {
    module_ = LoadLibraryA("wininet.dll");
    if (module_ == nullptr) return;
    // A single '&' is used so that every lookup runs and fills its member even after a miss. The
    // result is true only when all of them succeeded.
    usable_ =
        Find(module_, "InternetOpenA", InternetOpenA) & Find(module_, "InternetConnectA", InternetConnectA) &
        Find(module_, "HttpOpenRequestA", HttpOpenRequestA) &
        Find(module_, "HttpAddRequestHeadersA", HttpAddRequestHeadersA) &
        Find(module_, "HttpSendRequestA", HttpSendRequestA) & Find(module_, "HttpSendRequestExA", HttpSendRequestExA) &
        Find(module_, "InternetWriteFile", InternetWriteFile) & Find(module_, "HttpEndRequestA", HttpEndRequestA) &
        Find(module_, "HttpQueryInfoA", HttpQueryInfoA) & Find(module_, "InternetCloseHandle", InternetCloseHandle) &
        Find(module_, "InternetQueryOptionA", InternetQueryOptionA) &
        Find(module_, "InternetSetOptionA", InternetSetOptionA) & Find(module_, "FtpOpenFileA", FtpOpenFileA) &
        Find(module_, "InternetGetLastResponseInfoA", InternetGetLastResponseInfoA) &
        Find(module_, "InternetOpenUrlA", InternetOpenUrlA) & Find(module_, "InternetReadFile", InternetReadFile) &
        Find(module_, "InternetGetConnectedState", InternetGetConnectedState);
}

TWinInetLibrary::~TWinInetLibrary() {
    // The library is freed only when it was loaded.
    if (module_ != nullptr) FreeLibrary(module_);
}

std::string TWinInetLibrary::ErrorText(DWORD code) const {
    // The buffer is one byte larger than the length passed in. The last response text, such as an
    // FTP server's reply, takes precedence over the code's own text.
    std::vector<char> text(3001);
    DWORD serverError = 0;
    DWORD length = 3000;
    // The pointer is checked here because ErrorText can be called on a library that is not usable.
    if (InternetGetLastResponseInfoA != nullptr && InternetGetLastResponseInfoA(&serverError, text.data(), &length) &&
        length > 0) {
        return std::string(text.data(), std::min<DWORD>(length, 3000));
    }
    const char* own = WinInetErrorText(code);
    // An unlisted code gives an empty string.
    return own != nullptr ? own : "";
}

void TWinInetLibrary::BoundByBudget(HINTERNET internet) const {
    for (const DWORD option :
         {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
        DWORD timeout = 0, size = sizeof timeout;
        // A timeout option that cannot be read is skipped and left unchanged.
        if (!InternetQueryOptionA(internet, option, &timeout, &size)) continue;
        // 0 is no timeout at all; a spent budget still waits 1 ms, not for ever.
        timeout = std::max<DWORD>(1, SendTimeLeft(timeout == 0 ? MAXDWORD : timeout));
        InternetSetOptionA(internet, option, &timeout, sizeof timeout);
    }
}

bool TWinInetLibrary::QueryText(HINTERNET request, DWORD info, std::string& text) const {
    std::vector<char> buffer(256);
    for (;;) {
        DWORD length = static_cast<DWORD>(buffer.size());
        // The buffer starts at 256 bytes. When it is too small, the call fails with
        // ERROR_INSUFFICIENT_BUFFER and sets length to the size it needs. The buffer then grows to
        // that size plus one and the call is retried. Any other failure returns false.
        if (HttpQueryInfoA(request, info, buffer.data(), &length, nullptr)) {
            text.assign(buffer.data(), length);
            return true;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
        buffer.resize(length + 1);
    }
}

// Looks the code up in a static table of message texts. The returned pointers stay valid for the
// whole run of the program.
const char* WinInetErrorText(DWORD code) {
    static const struct {
        DWORD code;
        const char* text;
    } texts[] = {
        {12002, "The request has timed out."},
        {12003, "An extended error was returned from the server."},
        {12004, "An internal error has occurred."},
        {12005, "The URL is invalid."},
        {12006, "The URL scheme could not be recognized, or is not supported."},
        {12007, "The server name could not be resolved."},
        {12013, "User name incorrect."},
        {12014, "Password incorrect."},
        {12015, "Log on request failed."},
        {12016, "The requested operation is invalid."},
        {12020, "The request cannot be made via a proxy."},
        {12028, "The requested item could not be located."},
        {12029, "The attempt to connect to the server failed."},
        {12030, "The connection with the server has been terminated."},
        {12031, "The connection with the server has been reset."},
        {12033, "The request to the proxy was invalid."},
        {12037, "SSL certificate date is bad."},
        {12038, "SSL certificate host name field is incorrect."},
        {12039, "The application is moving from a non-SSL to an SSL connection because of a redirect."},
        {12040, "The application is moving from an SSL to an non-SSL connection because of a redirect."},
        {12041, "The content is not entirely secure."},
        {12042,
         "The application is posting and attempting to change multiple lines of text on a server that is not secure."},
        {12043, "The application is posting data to a server that is not secure."},
        {12044, "The server is requesting client authentication."},
        {12045, "The function is unfamiliar with the Certificate Authority that generated the server's certificate."},
        {12052, "The data being submitted to an SSL connection is being redirected to a non-SSL connection."},
        {12055, "The SSL certificate contains errors."},
        {12111, "FTP session aborted."},
        {12112, "Passive mode is not available on the server."},
        {12133, "The end of the data has been reached."},
        {12150, "The requested header could not be located."},
        {12151, "The server did not return any headers."},
        {12152, "The server response could not be parsed."},
        {12153, "The supplied header is invalid."},
        {12160, "The HTTP request was not redirected."},
        {12161, "The HTTP cookie requires confirmation."},
        {12162, "The HTTP cookie was declined by the server."},
        {12163, "The Internet connection has been lost."},
        {12164, "The Web site or server indicated is unreachable."},
        {12165, "The designated proxy server cannot be reached."},
        {12166, "There was an error in the automatic proxy configuration script."},
        {12167, "The automatic proxy configuration script could not be downloaded."},
        {12168, "The redirection requires user confirmation."},
        {12169, "SSL certificate is invalid."},
        {12170, "SSL certificate was revoked."},
        {12171, "The function failed due to a security check."},
    };
    for (const auto& entry : texts) {
        if (entry.code == code) return entry.text;
    }
    return nullptr;
}

}  // namespace faultra
