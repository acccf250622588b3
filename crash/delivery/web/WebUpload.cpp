/*
 * Sends report files either as one multipart form posted over HTTP or HTTPS, or file by file over
 * FTP. Both use the internet library loaded for the call. Each handle is registered with a
 * TInternetHandles session, and the slow calls go through its Call, Write and Close. Progress is
 * reported on connecting, on connecting successfully and after each block written. A failure
 * returns the platform code with the library's text. An HTTP upload succeeds only on a numeric 200
 * status that comes with header lines. UploadWarningText turns a result into the warning text.
 */
#include "crash/delivery/web/WebUpload.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "base/Base64.h"
#include "crash/delivery/web/FileBytes.h"
#include "crash/delivery/web/InternetHandles.h"
#include "crash/delivery/web/MultipartBody.h"
#include "crash/delivery/web/ProxyAuthorization.h"
#include "crash/delivery/web/WinInetLibrary.h"
#include "rtl/Exceptions.h"

namespace faultra {

namespace {

// Each request skips the cache, keeps the connection alive, sends no cookies and follows no
// redirects. A redirecting server's status therefore ends up in the result instead of being
// followed.
constexpr DWORD kHttpFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                             INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES |
                             INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS |
                             INTERNET_FLAG_HYPERLINK;
// Secure requests accept certificates with a bad date or a mismatched host name. An unknown
// authority is accepted later, on the request handle.
constexpr DWORD kSecureFlags =
    INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_CERT_DATE_INVALID | INTERNET_FLAG_IGNORE_CERT_CN_INVALID;
// The body is written in 1024-byte blocks so that progress can be reported after each one.
constexpr size_t kBlock = 1024;
constexpr long kStatusNotANumber = LONG_MAX;

// The code becomes the result code, and the text is the library's explanation of it.
TUploadResult Failed(const TWinInetLibrary& library, DWORD code) {
    return {static_cast<long>(code), library.ErrorText(code)};
}

HINTERNET OpenInternet(const TWinInetLibrary& library, const TUploadRequest& request) {
    // An empty proxy uses the system's preconfigured settings. Otherwise the given proxy is used,
    // and local names bypass it ("<local>").
    const HINTERNET internet =
        request.proxy.empty()
            ? library.InternetOpenA("FaultraLog", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)
            : library.InternetOpenA("FaultraLog", INTERNET_OPEN_TYPE_PROXY, request.proxy.c_str(), "<local>", 0);
    // The session's timeouts are cut to the time left in the sending budget before any connection
    // is made.
    if (internet != nullptr) library.BoundByBudget(internet);
    return internet;
}

// The library takes an answer without a status line for a bare "200 OK"
// (HTTP/0.9); every server the reports go to sends header lines with it.
bool AnsweredWithHeaders(const TWinInetLibrary& library, HINTERNET request) {
    std::string headers;
    if (!library.QueryText(request, HTTP_QUERY_RAW_HEADERS_CRLF, headers)) return false;
    const size_t statusEnd = headers.find("\r\n");
    // For example "HTTP/1.1 200 OK\r\nServer: x\r\n" has a ':' after the first line, so it passes.
    // A status line with no header lines after it fails.
    return statusEnd != std::string::npos && headers.find(':', statusEnd) != std::string::npos;
}

}  // namespace

TUploadResult UploadByHttp(const TUploadRequest& request, bool secure, TUploadProgress& progress) {
    // Having nothing to send counts as success, with code 0.
    if (request.attachments.empty()) return {};
    TWinInetLibrary library;
    if (!library.Usable()) return {-1, {}};

    TMultipartBody multipart;
    for (const auto& field : request.customFields) {
        // A field without '=' is sent with its whole text as the name and an empty value. For
        // "a=b=c" the name is "a" and the value is "b=c".
        const size_t equals = field.find('=');
        multipart.AddField(field.substr(0, equals),
                           equals == std::string::npos ? std::string() : field.substr(equals + 1));
    }
    for (size_t n = 0; n < request.attachments.size(); ++n) {
        std::string bytes;
        // A file that cannot be read is skipped without a warning, but its index still counts. The
        // names can then skip a number, for example qx_upload_file_0 followed by qx_upload_file_2.
        if (ReadFileBytes(request.attachments[n].path, bytes)) {
            multipart.AddFile("qx_upload_file_" + std::to_string(n), request.attachments[n].name, bytes);
        }
    }
    const std::string body = multipart.Finish();
    // The progress total is the size of the whole body, fields and form framing included.
    progress.Progress(TUploadStep::Connecting, body.size(), 0);

    TInternetHandles session(library);
    const HINTERNET internet = session.Keep(OpenInternet(library, request));
    if (internet == nullptr) return Failed(library, GetLastError());
    const HINTERNET connection =
        session.Keep(library.InternetConnectA(internet, request.host.c_str(), static_cast<INTERNET_PORT>(request.port),
                                              nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (connection == nullptr) return Failed(library, GetLastError());
    progress.Progress(TUploadStep::Connected, body.size(), 0);

    const HINTERNET post =
        session.Keep(library.HttpOpenRequestA(connection, "POST", ("/" + request.path).c_str(), nullptr, nullptr,
                                              nullptr, kHttpFlags | (secure ? kSecureFlags : 0), 0));
    if (post == nullptr) return Failed(library, GetLastError());
    if (secure) {
        // The current flags are read first so that OR-ing in the unknown-authority flag keeps the
        // ones already set.
        DWORD flags = 0, size = sizeof flags;
        library.InternetQueryOptionA(post, INTERNET_OPTION_SECURITY_FLAGS, &flags, &size);
        flags |= SECURITY_FLAG_IGNORE_UNKNOWN_CA;
        library.InternetSetOptionA(post, INTERNET_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    }
    std::vector<std::string> headers{multipart.ContentTypeHeader()};
    if (!request.user.empty() || !request.password.empty()) {
        // Basic credentials are sent when either the user or the password is set. User "u" with an
        // empty password encodes "u:".
        headers.push_back("Authorization: Basic " + base::EncodeBase64(request.user + ":" + request.password));
    }
    if (!request.proxy.empty() && (!request.proxyUser.empty() || !request.proxyPassword.empty())) {
        headers.push_back(ProxyAuthorization(request.proxyUser, request.proxyPassword));
    }
    for (const auto& header : headers) {
        if (!library.HttpAddRequestHeadersA(post, header.c_str(), static_cast<DWORD>(header.size()),
                                            HTTP_ADDREQ_FLAG_ADD)) {
            return Failed(library, GetLastError());
        }
    }
    // The proxy name and password options are set whenever either one is given, even without an
    // explicit proxy. The length passed includes the terminating null.
    if (!request.proxyUser.empty() || !request.proxyPassword.empty()) {
        if (!library.InternetSetOptionA(post, INTERNET_OPTION_PROXY_USERNAME,
                                        const_cast<char*>(request.proxyUser.c_str()),
                                        static_cast<DWORD>(request.proxyUser.size() + 1)) ||
            !library.InternetSetOptionA(post, INTERNET_OPTION_PROXY_PASSWORD,
                                        const_cast<char*>(request.proxyPassword.c_str()),
                                        static_cast<DWORD>(request.proxyPassword.size() + 1))) {
            return Failed(library, GetLastError());
        }
    }
    INTERNET_BUFFERSA buffers{};
    buffers.dwStructSize = sizeof buffers;
    // Announcing the total size lets the body follow in separate writes. The lambda is mutable
    // because the send function takes a non-const pointer to the buffers.
    buffers.dwBufferTotal = static_cast<DWORD>(body.size());
    if (!session.Call([send = library.HttpSendRequestExA, post, buffers]() mutable {
            return send(post, &buffers, nullptr, 0, 0);
        })) {
        return Failed(library, GetLastError());
    }
    for (size_t written = 0; written < body.size();) {
        const DWORD block = static_cast<DWORD>(std::min(kBlock, body.size() - written));
        // A server that answers before taking the whole body has its say below.
        if (!session.Write(post, body.substr(written, block)) && GetLastError() == ERROR_INTERNET_TIMEOUT) {
            return Failed(library, ERROR_INTERNET_TIMEOUT);
        }
        // The offset moves on even when a write fails, so the loop always ends and progress still
        // reaches the total.
        written += block;
        progress.Progress(TUploadStep::Sending, body.size(), written);
    }
    // Only a reply without a status line makes the end call's failure matter.
    const DWORD endError =
        session.Call([end = library.HttpEndRequestA, post] { return end(post, nullptr, 0, 0); }) ? 0 : GetLastError();
    // Apart from a timeout, a failure of the end call is kept only for the no-status case further
    // down.
    if (endError == ERROR_INTERNET_TIMEOUT) return Failed(library, endError);

    std::string status;
    // Only a status of one to nine digits counts, so stol cannot throw or overflow. "404" gives
    // 404, while an empty status or "2x" gives 0.
    const bool number = library.QueryText(post, HTTP_QUERY_STATUS_CODE, status) && !status.empty() &&
                        status.size() <= 9 && status.find_first_not_of("0123456789") == std::string::npos;
    // Status 0 is no status from the server: the connection ended before a
    // status line, which must not pass for success.
    const long code = number ? std::stol(status) : 0;
    TUploadResult result;
    // Success returns code 0 with empty text.
    if (code == 200 && AnsweredWithHeaders(library, post)) return result;
    // A 404 stays 404. A status of 0, or a 200 that came without header lines, becomes
    // kStatusNotANumber.
    result.code = code > 0 && code != 200 ? code : kStatusNotANumber;
    library.QueryText(post, HTTP_QUERY_STATUS_TEXT, result.text);
    // When there is no status, no status text and the end call failed, the end call's error and
    // text replace the result.
    if (code == 0 && endError != 0 && result.text.empty()) result = Failed(library, endError);
    return result;
}

TUploadResult UploadByFtp(const TUploadRequest& request, TUploadProgress& progress) {
    if (request.attachments.empty()) return {};
    TWinInetLibrary library;
    if (!library.Usable()) return {-1, {}};

    size_t total = 0;
    for (const auto& attachment : request.attachments) {
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA(attachment.path.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        FindClose(search);
        // Only the low 32 bits of each size are added. Files that cannot be found add nothing.
        total += found.nFileSizeLow;
    }
    progress.Progress(TUploadStep::Connecting, total, 0);

    TInternetHandles session(library);
    const HINTERNET internet = session.Keep(OpenInternet(library, request));
    if (internet == nullptr) return Failed(library, GetLastError());
    // An FTP connection logs in before it answers.
    const auto connection = std::make_shared<HINTERNET>();
    if (!session.Call([connect = library.InternetConnectA, internet, connection, host = request.host,
                       port = request.port, user = request.user, password = request.password] {
            *connection = connect(internet, host.c_str(), static_cast<INTERNET_PORT>(port), user.c_str(),
                                  password.c_str(), INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 0);
            return *connection != nullptr;
        })) {
        return Failed(library, GetLastError());
    }
    // The handle is registered only after the call succeeded.
    session.Keep(*connection);
    progress.Progress(TUploadStep::Connected, total, 0);

    // A non-empty folder is made to end in '/': "in" becomes "in/", while an empty path stays
    // empty.
    const std::string folder = request.path.empty() || request.path.back() == '/' ? request.path : request.path + "/";
    for (const auto& attachment : request.attachments) {
        std::string bytes;
        if (!ReadFileBytes(attachment.path, bytes)) continue;
        // Only the last path component of the name is used: "logs\\r.zip" gives "r.zip". When the
        // name has no separator, npos + 1 wraps to 0 and the whole name is kept.
        const std::string remote = folder + attachment.name.substr(attachment.name.find_last_of("\\/") + 1);
        const auto file = std::make_shared<HINTERNET>();
        if (!session.Call([open = library.FtpOpenFileA, connection = *connection, file, remote] {
                *file = open(connection, remote.c_str(), GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 0);
                return *file != nullptr;
            })) {
            return Failed(library, GetLastError());
        }
        session.Keep(*file);
        // Without a status to read afterwards, a write that fails is the
        // only sign that the file did not arrive whole.
        DWORD writeError = 0;
        // Writing stops at the first failed block. The done count is measured within the current
        // file but reported against the total of all files.
        for (size_t written = 0; written < bytes.size() && writeError == 0;) {
            const DWORD block = static_cast<DWORD>(std::min(kBlock, bytes.size() - written));
            if (!session.Write(*file, bytes.substr(written, block))) writeError = GetLastError();
            written += block;
            progress.Progress(TUploadStep::Sending, total, written);
        }
        // A failed close counts as a failure only when every write succeeded, so the first error
        // is the one kept.
        if (!session.Close(*file) && writeError == 0) writeError = GetLastError();
        if (writeError != 0) return Failed(library, writeError);
    }
    // Reached when every file was either written or skipped as unreadable.
    return {};
}

std::string UploadWarningText(const std::string& kindName, const TUploadResult& result) {
    std::string text = kindName + " error code: " + std::to_string(result.code);
    // Code -1 gets a fixed explanation in place of the library text. Otherwise the text follows in
    // parentheses when there is one: "FTP error code: 5" with no text stays just that.
    if (result.code == -1) return text + " - Cannot find the \"wininet.dll\" library.";
    return result.text.empty() ? text : text + " (" + result.text + ")";
}

}  // namespace faultra
