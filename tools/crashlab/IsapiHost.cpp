// IsapiHost: stands for a web server that runs extension libraries, which
// does not run here. It loads a library, starts it, hands it one GET request
// for each query named, with a control block as such a server fills it in,
// stops and unloads it. With --together the requests are served at once,
// each on a thread of its own, started in their order 200 ms apart. What
// the library sent for each request is appended to the output file, in the
// order of the queries:
//   request: QUERY / returned: CODE / status code: N / status: TEXT /
//   writes: N / header: LENGTH, the bytes / body: LENGTH, the bytes
// each line ended by "\r\n".
// Usage: IsapiHost [--together] LIBRARY OUTPUT_FILE QUERY...
#include <httpext.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kStartFailed = 1;
constexpr int kUsageError = 2;
// Between the starts of requests served together.
constexpr DWORD kStagger = 200;

// One request's connection: what the server knows of it and what the
// library sent.
struct Connection {
    std::string query;
    std::string status;
    std::string header;
    std::string body;
    int writes = 0;
};

Connection& Of(HCONN connection) { return *static_cast<Connection*>(connection); }

BOOL WINAPI GetServerVariable(HCONN connection, LPSTR name, LPVOID buffer, LPDWORD size) {
    const std::string variable = name ? name : "";
    std::string value;
    if (variable == "REQUEST_METHOD")
        value = "GET";
    else if (variable == "QUERY_STRING")
        value = Of(connection).query;
    else if (variable == "SERVER_NAME" || variable == "REMOTE_ADDR")
        value = "127.0.0.1";
    else if (variable == "SERVER_PROTOCOL")
        value = "HTTP/1.1";
    else {
        SetLastError(ERROR_INVALID_INDEX);
        return FALSE;
    }
    const DWORD needed = static_cast<DWORD>(value.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, value.c_str(), needed);
    *size = needed;
    return TRUE;
}

BOOL WINAPI WriteClient(HCONN connection, LPVOID buffer, LPDWORD bytes, DWORD) {
    Connection& request = Of(connection);
    request.body.append(static_cast<const char*>(buffer), *bytes);
    ++request.writes;
    return TRUE;
}

// A GET request has no content.
BOOL WINAPI ReadClient(HCONN, LPVOID, LPDWORD size) {
    *size = 0;
    return TRUE;
}

BOOL WINAPI ServerSupportFunction(HCONN connection, DWORD request, LPVOID buffer, LPDWORD, LPDWORD dataType) {
    if (request != HSE_REQ_SEND_RESPONSE_HEADER) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Connection& answer = Of(connection);
    answer.status = buffer ? static_cast<const char*>(buffer) : "200 OK";
    if (dataType) answer.header = reinterpret_cast<const char*>(dataType);
    return TRUE;
}

// One request as the server hands it to the library, and what came back.
struct Request {
    Connection connection;
    EXTENSION_CONTROL_BLOCK block{};
    DWORD returned = 0;
};

void Serve(PFN_HTTPEXTENSIONPROC extension, Request& request) {
    static char method[] = "GET";
    static char empty[] = "";
    EXTENSION_CONTROL_BLOCK& block = request.block;
    block.cbSize = sizeof block;
    block.dwVersion = MAKELONG(HSE_VERSION_MINOR, HSE_VERSION_MAJOR);
    block.ConnID = &request.connection;
    block.lpszMethod = method;
    block.lpszQueryString = request.connection.query.data();
    block.lpszPathInfo = empty;
    block.lpszPathTranslated = empty;
    block.lpszContentType = empty;
    block.GetServerVariable = GetServerVariable;
    block.WriteClient = WriteClient;
    block.ReadClient = ReadClient;
    block.ServerSupportFunction = ServerSupportFunction;
    request.returned = extension(&block);
}

void Record(const Request& request, FILE* output) {
    const Connection& connection = request.connection;
    std::fprintf(output, "request: %s\r\nreturned: %lu\r\nstatus code: %lu\r\nstatus: %s\r\nwrites: %d\r\n",
                 connection.query.c_str(), request.returned, request.block.dwHttpStatusCode, connection.status.c_str(),
                 connection.writes);
    std::fprintf(output, "header: %u\r\n%s\r\n", static_cast<unsigned>(connection.header.size()),
                 connection.header.c_str());
    std::fprintf(output, "body: %u\r\n", static_cast<unsigned>(connection.body.size()));
    std::fwrite(connection.body.data(), 1, connection.body.size(), output);
    std::fputs("\r\n", output);
    std::fflush(output);
}

struct Worker {
    PFN_HTTPEXTENSIONPROC extension;
    Request* request;
};

DWORD WINAPI ServeOnThread(LPVOID parameter) {
    const Worker& worker = *static_cast<Worker*>(parameter);
    Serve(worker.extension, *worker.request);
    return 0;
}

void ServeTogether(PFN_HTTPEXTENSIONPROC extension, std::vector<Request>& requests) {
    std::vector<Worker> workers;
    for (Request& request : requests) workers.push_back({extension, &request});
    std::vector<HANDLE> threads;
    for (Worker& worker : workers) {
        if (!threads.empty()) Sleep(kStagger);
        threads.push_back(CreateThread(nullptr, 0, ServeOnThread, &worker, 0, nullptr));
    }
    WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
    for (HANDLE thread : threads) CloseHandle(thread);
}

}  // namespace

int main(int argc, char** argv) {
    const bool together = argc > 1 && std::strcmp(argv[1], "--together") == 0;
    if (together) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: IsapiHost [--together] LIBRARY OUTPUT_FILE QUERY...\n");
        return kUsageError;
    }
    FILE* output = std::fopen(argv[2], "wb");
    if (!output) {
        std::fprintf(stderr, "IsapiHost: cannot write %s\n", argv[2]);
        return kUsageError;
    }
    const HMODULE library = LoadLibraryA(argv[1]);
    auto start = reinterpret_cast<PFN_GETEXTENSIONVERSION>(GetProcAddress(library, "GetExtensionVersion"));
    auto extension = reinterpret_cast<PFN_HTTPEXTENSIONPROC>(GetProcAddress(library, "HttpExtensionProc"));
    auto stop = reinterpret_cast<PFN_TERMINATEEXTENSION>(GetProcAddress(library, "TerminateExtension"));
    HSE_VERSION_INFO version{};
    if (!library || !start || !extension || !start(&version)) {
        std::fprintf(stderr, "IsapiHost: %s does not start as a server extension\n", argv[1]);
        std::fclose(output);
        if (library) FreeLibrary(library);
        return kStartFailed;
    }
    std::vector<Request> requests(static_cast<size_t>(argc - 3));
    for (size_t i = 0; i < requests.size(); ++i) requests[i].connection.query = argv[i + 3];
    if (together) {
        ServeTogether(extension, requests);
    } else {
        for (Request& request : requests) Serve(extension, request);
    }
    for (const Request& request : requests) Record(request, output);
    if (stop) stop(HSE_TERM_MUST_UNLOAD);
    FreeLibrary(library);
    std::fclose(output);
    return 0;
}
