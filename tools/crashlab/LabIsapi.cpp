// FaultraLabIsapi.dll: the crash lab as a web server's extension library.
// "kind=KIND" in a request's query raises that kind; any other request gets
// a page of the lab's own; "wait=MS" first keeps the request that long (a
// server serves several at once). The runtime lives from the server's first call,
// GetExtensionVersion, to its last, TerminateExtension: the loader's lock,
// held while the library is attached and detached, is no place to start or
// stop it. "FaultraLabIsapi.options" beside the library, when present, is
// applied over the options the lab carries.
#include <httpext.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "base/ModuleAddress.h"
#include "rtl/UnitTable.h"
#include "tools/crashlab/LabKinds.h"
#include "tools/crashlab/LabOptionsFile.h"
#include "tools/crashlab/LabWebPage.h"
#include "tools/crashlab/LabWebUnits.h"

namespace {

const char kLabName[] = "FaultraLabIsapi";

std::string OptionsBesideLibrary() {
    const std::string library = base::ModuleFileNameOf(reinterpret_cast<const void*>(&OptionsBesideLibrary));
    return library.substr(0, library.find_last_of('\\') + 1) + kLabName + ".options";
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The header through the server's support routine, the page through its
// write routine, as a server extension answers.
void SendLabPage(EXTENSION_CONTROL_BLOCK* block, const std::string& page) {
    std::string status = "200 OK";
    DWORD statusSize = static_cast<DWORD>(status.size());
    std::string header = "Content-Type: text/html\r\n\r\n";
    block->dwHttpStatusCode = 200;
    if (!block->ServerSupportFunction(block->ConnID, HSE_REQ_SEND_RESPONSE_HEADER, status.data(), &statusSize,
                                      reinterpret_cast<LPDWORD>(header.data())))
        return;
    DWORD size = static_cast<DWORD>(page.size());
    block->WriteClient(block->ConnID, const_cast<char*>(page.data()), &size, HSE_IO_SYNC);
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI GetExtensionVersion(HSE_VERSION_INFO* version) {
    version->dwExtensionVersion = MAKELONG(HSE_VERSION_MINOR, HSE_VERSION_MAJOR);
    lstrcpynA(version->lpszExtensionDesc, kLabName, HSE_MAX_EXT_DLL_NAME_LEN);
    try {
        rtl::InitializeUnits(crashlab::kWebLabUnits, crashlab::kWebLabUnitCount);
    } catch (...) {
        return FALSE;
    }
    try {
        const std::string options = OptionsBesideLibrary();
        if (Exists(options)) crashlab::ApplyOptionsFile(options);
    } catch (...) {
        // A server that is refused does not call TerminateExtension.
        rtl::FinalizeUnits(crashlab::kWebLabUnits, crashlab::kWebLabUnitCount);
        return FALSE;
    }
    return TRUE;
}

extern "C" __declspec(dllexport) DWORD WINAPI HttpExtensionProc(EXTENSION_CONTROL_BLOCK* block) {
    const std::string query = block->lpszQueryString ? block->lpszQueryString : "";
    if (const std::string wait = crashlab::QueryValue(query, "wait"); !wait.empty())
        Sleep(static_cast<DWORD>(std::strtoul(wait.c_str(), nullptr, 10)));
    if (const crashlab::LabKind* kind = crashlab::FindLabKind(crashlab::QueryValue(query, "kind"))) {
        kind->raise();
        return HSE_STATUS_ERROR;
    }
    SendLabPage(block, crashlab::LabPage(kLabName, query));
    return HSE_STATUS_SUCCESS;
}

extern "C" __declspec(dllexport) BOOL WINAPI TerminateExtension(DWORD) {
    rtl::FinalizeUnits(crashlab::kWebLabUnits, crashlab::kWebLabUnitCount);
    return TRUE;
}
