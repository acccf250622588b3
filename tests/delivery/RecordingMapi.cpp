// A mail program's Simple MAPI library for the tests: each call is written
// to calls.txt in the folder FAULTRA_MAPI_RECORD names, and each attached
// file is copied beside it (the sender deletes its files when done).
// MAPISendMail answers the number in FAULTRA_MAPI_ANSWER (0 by default).
#include <windows.h>

#include <mapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string RecordFolder() {
    const char* folder = std::getenv("FAULTRA_MAPI_RECORD");
    return folder ? folder : ".";
}

std::string Hex(const char* text) {
    if (!text) return "-";
    std::string hex;
    char digits[3];
    for (const char* c = text; *c; ++c) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(*c));
        hex += digits;
    }
    return hex.empty() ? "=" : hex;
}

void Record(const std::string& line) {
    if (FILE* file = std::fopen((RecordFolder() + "\\calls.txt").c_str(), "ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

}  // namespace

extern "C" {

__declspec(dllexport) ULONG WINAPI
    MAPILogon(ULONG_PTR parent, LPSTR profile, LPSTR password, FLAGS flags, ULONG, LPLHANDLE session) {
    Record("logon parent=" + std::to_string(parent != 0) + " profile=" + Hex(profile) + " password=" + Hex(password) +
           " flags=" + std::to_string(flags));
    *session = 0x5E55;
    return SUCCESS_SUCCESS;
}

__declspec(dllexport) ULONG WINAPI
    MAPISendMail(LHANDLE session, ULONG_PTR parent, lpMapiMessage message, FLAGS flags, ULONG) {
    Record("send session=" + std::to_string(session) + " parent=" + std::to_string(parent != 0) +
           " flags=" + std::to_string(flags));
    Record("subject " + Hex(message->lpszSubject));
    Record("note " + Hex(message->lpszNoteText));
    Record("recipients " + std::to_string(message->nRecipCount));
    for (ULONG i = 0; i < message->nRecipCount; ++i) {
        const MapiRecipDesc& recipient = message->lpRecips[i];
        Record("recipient class=" + std::to_string(recipient.ulRecipClass) + " name=" + Hex(recipient.lpszName) +
               " address=" + Hex(recipient.lpszAddress));
    }
    Record("files " + std::to_string(message->nFileCount) + " array=" + std::to_string(message->lpFiles != nullptr));
    for (ULONG i = 0; i < message->nFileCount; ++i) {
        const MapiFileDesc& file = message->lpFiles[i];
        Record("file position=" + std::to_string(file.nPosition) + " path=" + Hex(file.lpszPathName) +
               " name=" + Hex(file.lpszFileName));
        CopyFileA(file.lpszPathName, (RecordFolder() + "\\attachment-" + std::to_string(i)).c_str(), FALSE);
    }
    const char* answer = std::getenv("FAULTRA_MAPI_ANSWER");
    return answer ? std::strtoul(answer, nullptr, 10) : SUCCESS_SUCCESS;
}

__declspec(dllexport) ULONG WINAPI MAPILogoff(LHANDLE session, ULONG_PTR parent, FLAGS flags, ULONG) {
    Record("logoff session=" + std::to_string(session) + " parent=" + std::to_string(parent != 0) +
           " flags=" + std::to_string(flags));
    return SUCCESS_SUCCESS;
}
}
