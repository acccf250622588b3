/*
 * Implements a small WinInet web client that posts forms and follows redirects itself. The
 * constructor splits the address into host, port, scheme and a base directory, Open creates the
 * session and connection handles, and Close releases them. Callers then repeat a cycle: Prepare,
 * the Add and Copy methods, then Send. Prepare clears the form and names a page under the base
 * directory, and the Copy methods take values from the body of the last response. Send encodes the
 * fields as a GET query, a URL-encoded body or a multipart body, and runs each blocking call
 * through handles_ so that a stalled call can be abandoned. The last response, whether it
 * succeeded or failed, is kept for PageIs and Response.
 */
#include "crash/delivery/web/HttpConnection.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/AsciiCase.h"
#include "base/Base64.h"
#include "crash/delivery/UrlEncode.h"
#include "crash/delivery/web/FileBytes.h"
#include "crash/delivery/web/MultipartBody.h"
#include "crash/delivery/web/PageForms.h"
#include "crash/delivery/web/ProxyAuthorization.h"

namespace faultra {

namespace {

// Automatic redirects are off because Send follows them itself, keeping the current directory and
// switching to GET; the cache is neither read nor written.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                                INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP |
                                INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS | INTERNET_FLAG_HYPERLINK;
// HTTPS requests accept certificates with an invalid date or a mismatched host name, and Send also
// adds the unknown-issuer flag for each request.
constexpr DWORD kSecureFlags =
    INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_CERT_DATE_INVALID | INTERNET_FLAG_IGNORE_CERT_CN_INVALID;
// Size of each uploaded chunk and of each read of the answer.
constexpr size_t kBlock = 4096;
// A server that keeps redirecting is given up on rather than followed forever.
constexpr int kRedirectLimit = 20;

// What one read of an answer brought, shared with the read that may outlive
// its caller.
struct TReadBlock {
    char bytes[kBlock];
    DWORD read = 0;
};

// Only spaces and tabs are trimmed, and an all-blank text becomes empty.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Keeps the part after the last slash or backslash, e.g. C:\logs\crash.el gives crash.el. With
// neither, npos + 1 wraps to 0 and the whole path is kept.
std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

// The value of a header of a raw header block; empty when it is absent.
std::string HeaderValue(const std::string& headers, const std::string& name) {
    // Lines are scanned in order and the first whose trimmed name matches case-insensitively wins.
    // The status line has no colon and is skipped, and Location: /x gives /x.
    for (size_t start = 0; start < headers.size();) {
        size_t end = headers.find("\r\n", start);
        if (end == std::string::npos) end = headers.size();
        const std::string line = headers.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && base::SameTextIgnoringCase(Trimmed(line.substr(0, colon)), name)) {
            return Trimmed(line.substr(colon + 1));
        }
        start = end + 2;
    }
    return {};
}

// A redirect target as a path on this connection: an absolute address
// loses its scheme and host, which are this connection's.
std::string TargetPath(const std::string& target) {
    const size_t scheme = target.find("://");
    if (scheme == std::string::npos || target.find_first_of("/?") < scheme) return target;
    const size_t path = target.find('/', scheme + 3);
    return path == std::string::npos ? "/" : target.substr(path);
}

struct PathPieces {
    std::string directory, page, query;
};

// e.g. /bugs/default.asp?pre=x gives directory /bugs/, page default.asp and query ?pre=x, the
// query keeping its question mark. A path without a slash has an empty directory.
PathPieces SplitPath(const std::string& path) {
    const size_t queryStart = path.find('?');
    const std::string beforeQuery = path.substr(0, queryStart);
    const size_t slash = beforeQuery.rfind('/');
    PathPieces pieces;
    pieces.directory = slash == std::string::npos ? std::string() : beforeQuery.substr(0, slash + 1);
    pieces.page = beforeQuery.substr(slash == std::string::npos ? 0 : slash + 1);
    if (queryStart != std::string::npos) pieces.query = path.substr(queryStart);
    return pieces;
}

}  // namespace

THTTPConnectionBase::THTTPConnectionBase(const std::string& url, const std::string& proxy) {
    // A query in the configured address is dropped. The base path starts and ends with a slash so
    // that pages can be appended to it: a path fogbugz gives /fogbugz/.
    urlValid_ = ParseWebAddress(url, url_);
    const size_t query = url_.path.find('?');
    if (query != std::string::npos) url_.path.erase(query);
    basePath_ = "/" + url_.path;
    if (basePath_.back() != '/') basePath_ += '/';
    secure_ = base::SameTextIgnoringCase(url_.scheme, "https");
    port_ = url_.hasPort ? url_.port : secure_ ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    // A proxy that fails to parse leaves useProxy_ false, so the connection goes direct, and a
    // proxy given without a port gets 8080.
    if (!proxy.empty() && proxy.front() != ':') {
        useProxy_ = ParseWebAddress(proxy, proxy_);
        if (!proxy_.hasPort) proxy_.port = 8080;
    }
    path_ = basePath_;
}

THTTPConnectionBase::~THTTPConnectionBase() { CloseHandles(); }

void THTTPConnectionBase::Open() {
    Notify(THTTPNotify::Connecting);
    // An unusable library or an invalid address leaves internet_ null, which ends in the exception
    // below.
    if (library_.Usable() && urlValid_) {
        const std::string proxyAddress = proxy_.host + ":" + std::to_string(proxy_.port);
        internet_ = handles_.Keep(
            useProxy_
                ? library_.InternetOpenA("FaultraLog", INTERNET_OPEN_TYPE_PROXY, proxyAddress.c_str(), "<local>", 0)
                : library_.InternetOpenA("FaultraLog", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    }
    if (internet_ != nullptr) {
        library_.BoundByBudget(internet_);
        connection_ = handles_.Keep(library_.InternetConnectA(
            internet_, url_.host.c_str(), static_cast<INTERNET_PORT>(port_), url_.user.c_str(), url_.password.c_str(),
            INTERNET_SERVICE_HTTP, INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION, 0));
    }
    if (connection_ == nullptr) {
        // Any handle already kept is released before raising, so a failed Open leaves nothing
        // open.
        CloseHandles();
        throw rtl::Exception("Cannot create an HTTP connection with the host: " + url_.host);
    }
    Notify(THTTPNotify::Connected);
}

void THTTPConnectionBase::Close() {
    Notify(THTTPNotify::Disconnecting);
    const bool closed = handles_.CloseAll();
    // The handles are forgotten even when a close failed, so a later Send reports a bad handle
    // state instead of using them.
    connection_ = internet_ = nullptr;
    if (!closed) throw rtl::Exception("Cannot close the HTTP connection with the host: " + url_.host);
    Notify(THTTPNotify::Disconnected);
}

void THTTPConnectionBase::CloseHandles() {
    handles_.CloseAll();
    connection_ = internet_ = nullptr;
}

void THTTPConnectionBase::Prepare(const std::string& page, THTTPMethod method) {
    path_ = basePath_ + page;
    method_ = method;
    fields_.clear();
    files_.clear();
}

void THTTPConnectionBase::AddField(const std::string& name, const std::string& value) {
    fields_.emplace_back(name, value);
}

void THTTPConnectionBase::AddFile(const std::string& name, const std::string& path) { files_.emplace_back(name, path); }

void THTTPConnectionBase::AddCustomFields(const std::vector<std::string>& entries) {
    // The last four entries are never applied as fields: with six entries, only the first two are
    // used. An entry without = becomes a field with an empty value. A field of the same name that
    // is already present is removed once, before the entry is appended.
    for (size_t i = 0; i + 4 < entries.size(); ++i) {
        const size_t equals = entries[i].find('=');
        const std::string name = entries[i].substr(0, equals);
        for (auto field = fields_.begin(); field != fields_.end(); ++field) {
            if (field->first == name) {
                fields_.erase(field);
                break;
            }
        }
        fields_.emplace_back(name, equals == std::string::npos ? std::string() : entries[i].substr(equals + 1));
    }
}

void THTTPConnectionBase::CopyInput(const std::string& name) {
    if (const auto value = InputValue(response_.body, name)) AddField(name, *value);
}

void THTTPConnectionBase::CopyTextArea(const std::string& name) {
    if (const auto text = TextAreaText(response_.body, name)) AddField(name, *text);
}

// When SelectedValue finds nothing for this name, a plain input of that name is tried instead.
void THTTPConnectionBase::CopySelected(const std::string& name) {
    if (const auto value = SelectedValue(response_.body, name)) {
        AddField(name, *value);
    } else {
        CopyInput(name);
    }
}

void THTTPConnectionBase::CopyOption(const std::string& name, const std::string& text) {
    if (const auto value = OptionValue(response_.body, name, text)) AddField(name, *value);
}

// A page without the title input counts as success with no field added; false comes only when
// CountedTitle cannot produce a new title.
bool THTTPConnectionBase::CopyCountedTitle(const std::string& name) {
    const auto title = InputValue(response_.body, name);
    if (!title) return true;
    const auto counted = CountedTitle(*title);
    if (!counted) return false;
    AddField(name, *counted);
    return true;
}

void THTTPConnectionBase::AddTitle(const std::string& name, const std::string& version, const std::string& a,
                                   const std::string& b) {
    // e.g. version 2.1, a EAccessViolation and b 1234 give [v2.1 - 1]: EAccessViolation (1234).
    AddField(name, "[v" + version + " - 1]: " + a + " (" + b + ")");
}

void THTTPConnectionBase::AddSearch(const std::string& name, const std::string& a, const std::string& b) {
    AddField(name, a + " (" + b + ")");
}

bool THTTPConnectionBase::PageIs(const std::string& page, const std::string& mustContain,
                                 const std::string& mustNotContain) const {
    // The page name is that of the final request after redirects, compared case-insensitively, and
    // the text checks lower-case both sides.
    if (!page.empty() && !base::SameTextIgnoringCase(page, response_.page)) return false;
    const std::string body = base::LowerAscii(response_.body);
    if (!mustContain.empty() && body.find(base::LowerAscii(mustContain)) == std::string::npos) return false;
    if (!mustNotContain.empty()) return body.find(base::LowerAscii(mustNotContain)) == std::string::npos;
    return true;
}

// Records the error on the response and as the last response, then always returns false so that
// callers can return its result directly.
bool THTTPConnectionBase::Fail(THTTPResponse& response, DWORD code) {
    response.errorCode = code;
    response.errorText = library_.ErrorText(code);
    // The library's own text for the code is preferred; the system message table is the fallback,
    // with trailing line breaks removed.
    if (response.errorText.empty()) {
        char* message = nullptr;
        if (FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<char*>(&message), 0, nullptr) != 0) {
            response.errorText = Trimmed(message);
            while (!response.errorText.empty() &&
                   (response.errorText.back() == '\n' || response.errorText.back() == '\r')) {
                response.errorText.pop_back();
            }
            LocalFree(message);
        }
    }
    response_ = response;
    return false;
}

bool THTTPConnectionBase::Send(THTTPResponse& response, bool reportProgress) {
    if (connection_ == nullptr) {
        response = {};
        return Fail(response, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    PathPieces pieces = SplitPath(path_);
    // Each pass sends one request; a redirect points pieces at the new target and loops, and any
    // other answer leaves the loop.
    for (int redirects = 0;; ++redirects) {
        response = {};
        // The page is set before anything can fail, so a failed response still names the page that
        // was requested.
        response.page = pieces.page;
        // Once 20 redirects have been followed, a 21st is refused instead of being requested.
        if (redirects > kRedirectLimit) {
            response.errorCode = ERROR_HTTP_REDIRECT_FAILED;
            response.errorText = "Redirected more than " + std::to_string(kRedirectLimit) + " times.";
            response_ = response;
            return false;
        }
        std::string query = pieces.query, body, contentType;
        // GET fields join any query already in the path, e.g. ?pre=x plus a=1 gives ?pre=x&a=1,
        // while URL-encoded posts escape only the values.
        if (method_ == THTTPMethod::Get) {
            for (const auto& field : fields_) {
                query += (query.empty() ? "?" : "&") + UrlEncode(field.first) + "=" + UrlEncode(field.second);
            }
        } else if (method_ == THTTPMethod::PostUrlEncoded) {
            contentType = "Content-Type: application/x-www-form-urlencoded";
            for (const auto& field : fields_) {
                body += (body.empty() ? "" : "&") + field.first + "=" + UrlEncode(field.second);
            }
        } else {
            TMultipartBody multipart;
            contentType = multipart.ContentTypeHeader();
            for (const auto& field : fields_) multipart.AddField(field.first, field.second);
            for (const auto& file : files_) {
                std::string bytes;
                // A file that cannot be read is still sent, as an empty part with no file name.
                const bool exists = ReadFileBytes(file.second, bytes);
                multipart.AddFile(file.first, exists ? FileNameOf(file.second) : std::string(), bytes);
            }
            body = multipart.Finish();
        }

        const std::string object = pieces.directory + pieces.page + query;
        // The request handle is kept so that CloseAll can close it when a call times out.
        HINTERNET request = handles_.Keep(
            library_.HttpOpenRequestA(connection_, method_ == THTTPMethod::Get ? "GET" : "POST", object.c_str(),
                                      nullptr, nullptr, nullptr, kRequestFlags | (secure_ ? kSecureFlags : 0), 0));
        if (request == nullptr) return Fail(response, GetLastError());
        const bool performed = [&] {
            if (secure_) {
                // The current security flags are read first so that adding the unknown-issuer flag
                // keeps the others.
                DWORD flags = 0, size = sizeof flags;
                library_.InternetQueryOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &flags, &size);
                flags |= SECURITY_FLAG_IGNORE_UNKNOWN_CA;
                library_.InternetSetOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
            }
            std::string headers = contentType.empty() ? std::string() : contentType + "\r\n";
            // Credentials in the address are sent as a Basic Authorization header on every
            // request.
            if (!url_.user.empty() || !url_.password.empty()) {
                headers += "Authorization: Basic " + base::EncodeBase64(url_.user + ":" + url_.password) + "\r\n";
            }
            if (useProxy_ && (!proxy_.user.empty() || !proxy_.password.empty())) {
                headers += ProxyAuthorization(proxy_.user, proxy_.password) + "\r\n";
            }
            if (!headers.empty() &&
                !library_.HttpAddRequestHeadersA(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                                                 HTTP_ADDREQ_FLAG_ADD)) {
                return false;
            }
            // With a proxy, its credentials are also set as options, and each length counts the
            // terminating null.
            if (useProxy_ && (!library_.InternetSetOptionA(request, INTERNET_OPTION_PROXY_USERNAME,
                                                           const_cast<char*>(proxy_.user.c_str()),
                                                           static_cast<DWORD>(proxy_.user.size() + 1)) ||
                              !library_.InternetSetOptionA(request, INTERNET_OPTION_PROXY_PASSWORD,
                                                           const_cast<char*>(proxy_.password.c_str()),
                                                           static_cast<DWORD>(proxy_.password.size() + 1)))) {
                return false;
            }
            INTERNET_BUFFERSA buffers{};
            buffers.dwStructSize = sizeof buffers;
            // The total size is announced first and the body is then written in kBlock chunks,
            // each through Call so that a stalled write can be abandoned.
            buffers.dwBufferTotal = static_cast<DWORD>(body.size());
            if (!handles_.Call([send = library_.HttpSendRequestExA, request, buffers]() mutable {
                    return send(request, &buffers, nullptr, 0, 0);
                })) {
                return false;
            }
            for (size_t written = 0; written < body.size();) {
                const DWORD block = static_cast<DWORD>(std::min(kBlock, body.size() - written));
                if (!handles_.Write(request, body.substr(written, block))) return false;
                written += block;
                // The upload fills the first half of the progress: a 10000-byte body reports 20,
                // 40 and 50 after its three writes.
                if (reportProgress) Notify(THTTPNotify::Sending, static_cast<int>(written * 50 / body.size()));
            }
            if (!handles_.Call([end = library_.HttpEndRequestA, request] { return end(request, nullptr, 0, 0); })) {
                return false;
            }

            std::string status;
            if (!library_.QueryText(request, HTTP_QUERY_STATUS_CODE, status)) return false;
            response.statusCode = std::atoi(status.c_str());
            library_.QueryText(request, HTTP_QUERY_STATUS_TEXT, response.statusText);
            library_.QueryText(request, HTTP_QUERY_RAW_HEADERS_CRLF, response.headers);
            std::string length;
            // A missing Content-Length counts as 1, so the first block that is read already
            // reports 100.
            const long long contentLength =
                library_.QueryText(request, HTTP_QUERY_CONTENT_LENGTH, length) ? std::atoll(length.c_str()) : 1;
            // The read buffer is shared with the call so that it stays valid if the read is
            // abandoned while still running.
            const auto block = std::make_shared<TReadBlock>();
            for (;;) {
                if (!handles_.Call([read = library_.InternetReadFile, request, block] {
                        return read(request, block->bytes, sizeof block->bytes, &block->read);
                    })) {
                    return false;
                }
                if (block->read == 0) break;
                response.body.append(block->bytes, block->read);
                if (reportProgress && contentLength > 0) {
                    const long long share = 50 + static_cast<long long>(response.body.size()) * 50 / contentLength;
                    Notify(THTTPNotify::Sending, static_cast<int>(std::min(share, 100LL)));
                }
            }
            return true;
        }();
        // The error is taken before the request is closed, because closing could change it.
        const DWORD error = performed ? 0 : GetLastError();
        handles_.Close(request);
        if (!performed) return Fail(response, error);

        std::string target;
        // Only 301, 302 and 303 are followed, through Location, plus a 200 with a Refresh header's
        // url= part; e.g. 0; URL=login.asp gives login.asp.
        if (response.statusCode == 301 || response.statusCode == 302 || response.statusCode == 303) {
            target = HeaderValue(response.headers, "Location");
        } else if (response.statusCode == 200) {
            const std::string refresh = HeaderValue(response.headers, "Refresh");
            const size_t url = base::LowerAscii(refresh).find("url=");
            if (url != std::string::npos) target = Trimmed(refresh.substr(url + 4));
        }
        if (target.empty()) break;
        PathPieces next = SplitPath(TargetPath(target));
        // A target without a leading slash is relative to the current directory: from /bugs/,
        // login.asp becomes /bugs/login.asp.
        if (next.directory.empty() || next.directory.front() != '/') next.directory = pieces.directory + next.directory;
        pieces = next;
        // A redirected request is a plain GET, without the form fields or files.
        method_ = THTTPMethod::Get;
        fields_.clear();
        files_.clear();
    }
    if (reportProgress) Notify(THTTPNotify::Sent);
    // Control characters, including line breaks and tabs, become blanks in the stored body.
    for (char& c : response.body) {
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    }
    response_ = response;
    return true;
}

}  // namespace faultra
