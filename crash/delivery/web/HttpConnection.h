#pragma once
#include <string>
#include <utility>
#include <vector>

#include "crash/delivery/web/InternetHandles.h"
#include "crash/delivery/web/WebAddress.h"
#include "crash/delivery/web/WinInetLibrary.h"
#include "rtl/Exceptions.h"

namespace faultra {

// The last answer of a web form client.
struct THTTPResponse {
    int statusCode = 0;
    std::string statusText;
    std::string headers;  // raw, CR LF separated
    std::string body;     // control characters made blanks
    std::string page;     // file name of the final request path, without query
    DWORD errorCode = 0;  // of the failing platform call
    std::string errorText;
};

enum class THTTPMethod { Get, PostUrlEncoded, PostMultipart };

// Progress notifications of a connection.
enum class THTTPNotify {
    Connecting,
    Connected,
    LoggingIn,
    SelectingProject,
    Searching,
    Modifying,
    Sending,  // with the share done, 0 to 100
    Sent,
    Disconnecting,
    Disconnected,
};

// A small browser over one HTTP or HTTPS connection: forms are prepared,
// sent (following redirects, keeping the cookies the server sets) and
// filled from the values of the page that came back.
class THTTPConnectionBase {
public:
    // `proxy` empty or starting with ":" means no proxy. Open must follow.
    THTTPConnectionBase(const std::string& url, const std::string& proxy);
    virtual ~THTTPConnectionBase();
    THTTPConnectionBase(const THTTPConnectionBase&) = delete;
    THTTPConnectionBase& operator=(const THTTPConnectionBase&) = delete;

    // Both raise rtl::Exception on failure.
    virtual void Open();
    virtual void Close();
    virtual void Notify(THTTPNotify, int /*value*/ = 0) {}

    void Prepare(const std::string& page, THTTPMethod method);
    void AddField(const std::string& name, const std::string& value);
    void AddFile(const std::string& name, const std::string& path);
    // Every entry (name=value) but the last four replaces the first field of
    // its name, appended at the end.
    void AddCustomFields(const std::vector<std::string>& entries);

    void CopyInput(const std::string& name);
    void CopyTextArea(const std::string& name);
    void CopySelected(const std::string& name);
    void CopyOption(const std::string& name, const std::string& text);
    // False when the title's counter has reached its limit (nothing added).
    bool CopyCountedTitle(const std::string& name);
    void AddTitle(const std::string& name, const std::string& version, const std::string& a, const std::string& b);
    void AddSearch(const std::string& name, const std::string& a, const std::string& b);

    // Never raises for network or HTTP errors: false with the error in the response.
    bool Send(THTTPResponse& response, bool reportProgress);
    // Whether the last response is `page` (when given) and contains
    // `mustContain` (when given), and, when `mustNotContain` is given, lacks it.
    bool PageIs(const std::string& page, const std::string& mustContain = {},
                const std::string& mustNotContain = {}) const;

    const THTTPResponse& Response() const { return response_; }
    const std::vector<std::pair<std::string, std::string>>& Fields() const { return fields_; }
    const std::string& Host() const { return url_.host; }

private:
    bool Perform(THTTPResponse& response, bool reportProgress);
    bool Fail(THTTPResponse& response, DWORD code);
    void CloseHandles();

    TWinInetLibrary library_;
    TInternetHandles handles_{library_};
    TWebAddress url_;
    bool urlValid_;
    int port_;
    bool secure_;
    std::string basePath_;
    TWebAddress proxy_;
    bool useProxy_ = false;
    HINTERNET internet_ = nullptr;
    HINTERNET connection_ = nullptr;
    std::string path_;
    THTTPMethod method_ = THTTPMethod::Get;
    std::vector<std::pair<std::string, std::string>> fields_;
    std::vector<std::pair<std::string, std::string>> files_;
    THTTPResponse response_;
};

}  // namespace faultra
