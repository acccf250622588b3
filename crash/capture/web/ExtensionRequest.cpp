#include "crash/capture/web/ExtensionRequest.h"

#include <atomic>

#include "crash/capture/Warnings.h"
#include "crash/capture/web/LastWebPage.h"
#include "crash/hook/Detours.h"

namespace faultra {
namespace {

using WriteClientFn = BOOL(WINAPI*)(HCONN, LPVOID, LPDWORD, DWORD);

ExtensionProc replacedProc = nullptr;
ExtensionServing serving = nullptr;
// The request being served (the last one entered) and the server's own
// write routine that the runtime's stands in for.
std::atomic<EXTENSION_CONTROL_BLOCK*> serverBlock{nullptr};
std::atomic<WriteClientFn> serverWrite{nullptr};
std::atomic<bool> sendingOwnPage{false};

BOOL WINAPI KeepingWriteClient(HCONN connection, LPVOID buffer, LPDWORD bytes, DWORD reserved) {
    if (!sendingOwnPage && buffer && bytes) KeepLastWebPage(std::string(static_cast<const char*>(buffer), *bytes));
    const WriteClientFn write = serverWrite;
    return write && write(connection, buffer, bytes, reserved);
}

DWORD WINAPI ExtensionProcReplacement(EXTENSION_CONTROL_BLOCK* block) {
    if (block) {
        serverBlock = block;
        if (block->WriteClient != &KeepingWriteClient) {
            serverWrite = block->WriteClient;
            block->WriteClient = &KeepingWriteClient;
        }
    }
    return serving(replacedProc, block);
}

}  // namespace

void InstallExtensionRequests(DetourList& detours, HMODULE module, ExtensionServing serve) {
    void* entry = reinterpret_cast<void*>(GetProcAddress(module, "HttpExtensionProc"));
    if (!entry) return;
    serving = serve;
    replacedProc = reinterpret_cast<ExtensionProc>(
        detours.detour(entry, reinterpret_cast<void*>(&ExtensionProcReplacement), "HttpExtensionProc"));
}

bool AnswerExtensionRequest(const std::string& header, const std::string& page) {
    EXTENSION_CONTROL_BLOCK* block = serverBlock;
    if (!block) {
        RecordWarning(TFaultraLogErrorCode::ShowError, "ISAPI: ServerECB = nil");
        return false;
    }
    sendingOwnPage = true;
    block->dwHttpStatusCode = 200;
    std::string status = "200 Error";
    DWORD statusSize = static_cast<DWORD>(status.size());
    const bool headerSent =
        block->ServerSupportFunction(block->ConnID, HSE_REQ_SEND_RESPONSE_HEADER, status.data(), &statusSize,
                                     reinterpret_cast<LPDWORD>(const_cast<char*>(header.c_str())));
    DWORD pageSize = static_cast<DWORD>(page.size());
    const bool pageSent =
        headerSent && block->WriteClient(block->ConnID, const_cast<char*>(page.data()), &pageSize, HSE_IO_SYNC);
    sendingOwnPage = false;
    return pageSent;
}

}  // namespace faultra
