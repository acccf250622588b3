/*
 * Sends a report through the user's mail program via Simple MAPI. It loads the program's MAPI
 * library, looks up its logon, logoff and send functions, logs on, sends one message and logs off.
 * MapiMessageRecords owns both the strings and the MAPI records that point into them, so the
 * records stay valid while the send reads them. Each failing step reports a warning and returns
 * false. The library is freed on every return by its owning pointer.
 */
#include "crash/delivery/MapiMail.h"

#include <mapi.h>

#include <memory>

#include "crash/config/EnvironmentReferences.h"
#include "crash/delivery/RecipientList.h"
#include "crash/report/system/Registry.h"

namespace faultra {
namespace {

// The Simple MAPI library of the default mail program of the user, else of
// the machine.
std::string MailProgramLibrary() {
    // The user's choice under HKEY_CURRENT_USER wins. The machine-wide one is read only when the
    // user's names no library path.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        const std::string program = RegistryText(root, "SOFTWARE\\Clients\\Mail", "");
        const std::string path = RegistryText(root, "SOFTWARE\\Clients\\Mail\\" + program, "DLLPath");
        if (!path.empty()) return ExpandEnvironmentReferences(path);
    }
    return {};
}

struct LibraryRelease {
    void operator()(HINSTANCE__* library) const { FreeLibrary(library); }
};
using Library = std::unique_ptr<HINSTANCE__, LibraryRelease>;

Library LoadMailLibrary() {
    const std::string path = MailProgramLibrary();
    HMODULE library = path.empty() ? nullptr : LoadLibraryA(path.c_str());
    // When no path is registered or it fails to load, mapi32.dll is tried. A null result means
    // neither loaded.
    return Library(library ? library : LoadLibraryA("mapi32.dll"));
}

// Every run of control characters becomes one space.
std::string SingleLine(const std::string& text) {
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only bytes below 32 count as control here, so DEL and bytes from 128 up stay. "a\r\nb"
        // gives "a b".
        if (static_cast<unsigned char>(text[i]) >= 32) {
            line += text[i];
        } else if (i == 0 || static_cast<unsigned char>(text[i - 1]) >= 32) {
            line += ' ';
        }
    }
    return line;
}

std::string FullPath(const std::string& path) {
    char full[MAX_PATH * 2];
    // GetFullPathNameA returns the needed size when the buffer is too small. In that case, or on
    // failure, the path is kept as given.
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // Directories do not count as files.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The records of one message; the strings they point into live here too.
class MapiMessageRecords {
public:
    // The subject is flattened to one line, while the body keeps its line breaks.
    explicit MapiMessageRecords(const TMapiMailRequest& request)
        : subject_(SingleLine(request.subject)), body_(request.body) {
        for (const TReportAttachment& attachment : request.attachments) {
            // Attachments with no path, or naming no existing file, are left out.
            if (attachment.path.empty() || !FileExists(attachment.path)) continue;
            files_.push_back({FullPath(attachment.path), attachment.name});
        }
        for (const std::string& recipient : SplitRecipients(request.recipients))
            recipients_.push_back({recipient, "SMTP:" + recipient});
        // The texts no longer move: the records may point into them.
        for (TReportAttachment& file : files_)
            fileRecords_.push_back({0, 0, 0xFFFFFFFF, file.path.data(), file.name.data(), nullptr});
        for (Recipient& recipient : recipients_)
            recipientRecords_.push_back({0, MAPI_TO, recipient.name.data(), recipient.address.data(), 0, nullptr});
        message_.lpszSubject = subject_.data();
        message_.lpszNoteText = body_.data();
        // Empty lists are passed as null pointers with zero counts.
        message_.nRecipCount = recipientRecords_.size();
        message_.lpRecips = recipientRecords_.empty() ? nullptr : recipientRecords_.data();
        message_.nFileCount = fileRecords_.size();
        message_.lpFiles = fileRecords_.empty() ? nullptr : fileRecords_.data();
    }
    MapiMessageRecords(const MapiMessageRecords&) = delete;
    MapiMessageRecords& operator=(const MapiMessageRecords&) = delete;

    MapiMessage* Message() { return &message_; }

private:
    struct Recipient {
        std::string name, address;
    };
    std::string subject_, body_;
    std::vector<TReportAttachment> files_;
    std::vector<Recipient> recipients_;
    std::vector<MapiFileDesc> fileRecords_;
    std::vector<MapiRecipDesc> recipientRecords_;
    // It is value-initialized, so every field not set in the constructor stays zero.
    MapiMessage message_{};
};

}  // namespace

bool SendByMailClient(const TMapiMailRequest& request, TDeliveryProgress& progress) {
    const Library library = LoadMailLibrary();
    if (!library) {
        progress.Warning(TFaultraLogErrorCode::EmailMAPIError, "Cannot open the MAPI dll.");
        return false;
    }
    const auto logon = reinterpret_cast<LPMAPILOGON>(GetProcAddress(library.get(), "MAPILogon"));
    const auto logoff = reinterpret_cast<LPMAPILOGOFF>(GetProcAddress(library.get(), "MAPILogoff"));
    const auto sendMail = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(library.get(), "MAPISendMail"));
    if (!logon || !logoff || !sendMail) {
        progress.Warning(TFaultraLogErrorCode::EmailMAPIError, "Cannot found the MAPI functions.");
        return false;
    }
    const auto parent = reinterpret_cast<ULONG_PTR>(request.parent);
    LHANDLE session = 0;
    // MAPI_LOGON_UI lets the library show a logon dialog when it needs one, owned by the request's
    // parent window.
    if (logon(parent, nullptr, nullptr, MAPI_LOGON_UI, 0, &session) != SUCCESS_SUCCESS) {
        progress.Warning(TFaultraLogErrorCode::EmailMAPIError, "Cannot LogOn into the MAPI service.");
        return false;
    }
    // The records are built only after a successful logon and live until the function returns,
    // past the send call that reads them.
    MapiMessageRecords records(request);
    const ULONG answer = sendMail(session, parent, records.Message(),
                                  request.showDialog ? MAPI_LOGON_UI | MAPI_DIALOG : MAPI_LOGON_UI, 0);
    // Logoff comes before the answer is judged, so the session is closed on success and failure
    // alike.
    logoff(session, parent, 0, 0);
    // The user closing the compose window is the user's choice, not a failure.
    if (answer == SUCCESS_SUCCESS || answer == MAPI_USER_ABORT) return true;
    progress.Warning(TFaultraLogErrorCode::EmailMAPIError, "Cannot send the MAPI message.");
    return false;
}

}  // namespace faultra
