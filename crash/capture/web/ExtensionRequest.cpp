/*
 * Detours an ISAPI extension's HttpExtensionProc so each request's control block is recorded under
 * its serving thread. The server's WriteClient is swapped for a routine that keeps a copy of every
 * buffer written as the last web page. AnswerExtensionRequest later finds the block by thread id
 * and writes the runtime's own page through the server. It sets sendingOwnPage while doing so, so
 * that page is not kept as the program's.
 */
#include "crash/capture/web/ExtensionRequest.h"

#include <atomic>
#include <map>
#include <mutex>

#include "crash/capture/Warnings.h"
#include "crash/capture/web/LastWebPage.h"
#include "crash/hook/Detours.h"

namespace faultra {
namespace {

using WriteClientFn = BOOL(WINAPI*)(HCONN, LPVOID, LPDWORD, DWORD);

// The detour's route back to the extension's own routine, and the runtime's serving callback given
// at install.
ExtensionProc replacedProc = nullptr;
ExtensionServing serving = nullptr;
// The requests being served, by the thread that serves each: a server
// serves several at once, and a control block is the server's only while its
// request runs. And the server's own write routine that the runtime's
// stands in for.
std::mutex requestsLock;
std::map<DWORD, EXTENSION_CONTROL_BLOCK*> requests;
std::atomic<WriteClientFn> serverWrite{nullptr};
std::atomic<bool> sendingOwnPage{false};

// The entry lives exactly as long as one extension call on this thread; the destructor erases it
// even when serving throws.
class RequestBeingServed {
public:
    explicit RequestBeingServed(EXTENSION_CONTROL_BLOCK* block) {
        std::lock_guard<std::mutex> hold(requestsLock);
        requests[GetCurrentThreadId()] = block;
    }
    ~RequestBeingServed() {
        std::lock_guard<std::mutex> hold(requestsLock);
        requests.erase(GetCurrentThreadId());
    }
    RequestBeingServed(const RequestBeingServed&) = delete;
    RequestBeingServed& operator=(const RequestBeingServed&) = delete;
};

EXTENSION_CONTROL_BLOCK* RequestServedBy(DWORD threadId) {
    std::lock_guard<std::mutex> hold(requestsLock);
    const auto found = requests.find(threadId);
    return found != requests.end() ? found->second : nullptr;
}

BOOL WINAPI KeepingWriteClient(HCONN connection, LPVOID buffer, LPDWORD bytes, DWORD reserved) {
    if (!sendingOwnPage && buffer && bytes) KeepLastWebPage(std::string(static_cast<const char*>(buffer), *bytes));
    const WriteClientFn write = serverWrite;
    // The call returns FALSE while no server routine has been saved.
    return write && write(connection, buffer, bytes, reserved);
}

DWORD WINAPI ExtensionProcReplacement(EXTENSION_CONTROL_BLOCK* block) {
    // A null block is passed on without being registered.
    if (!block) return serving(replacedProc, block);
    // A block already carrying the keeping routine is left alone, so serverWrite never points at
    // KeepingWriteClient itself, which would call itself endlessly.
    if (block->WriteClient != &KeepingWriteClient) {
        serverWrite = block->WriteClient;
        block->WriteClient = &KeepingWriteClient;
    }
    const RequestBeingServed request(block);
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

bool AnswerExtensionRequest(DWORD threadId, const std::string& header, const std::string& page) {
    EXTENSION_CONTROL_BLOCK* block = RequestServedBy(threadId);
    if (!block) {
        RecordWarning(TFaultraLogErrorCode::ShowError, "ISAPI: ServerECB = nil");
        return false;
    }
    // Set around both server calls so KeepingWriteClient passes the runtime's page through without
    // keeping it.
    sendingOwnPage = true;
    block->dwHttpStatusCode = 200;
    std::string status = "200 Error";
    DWORD statusSize = static_cast<DWORD>(status.size());
    const bool headerSent =
        block->ServerSupportFunction(block->ConnID, HSE_REQ_SEND_RESPONSE_HEADER, status.data(), &statusSize,
                                     reinterpret_cast<LPDWORD>(const_cast<char*>(header.c_str())));
    DWORD pageSize = static_cast<DWORD>(page.size());
    // The page is written only after the header went out; HSE_IO_SYNC makes the write synchronous.
    const bool pageSent =
        headerSent && block->WriteClient(block->ConnID, const_cast<char*>(page.data()), &pageSize, HSE_IO_SYNC);
    sendingOwnPage = false;
    return pageSent;
}

}  // namespace faultra
