// IsapiHost: stands for a web server that runs extension libraries, which
// does not run here. It loads a library, starts it, hands it one GET request
// for each query named, with a control block as such a server fills it in,
// stops and unloads it. What the library sent for each request is appended
// to the output file:
//   request: QUERY / returned: CODE / status code: N / status: TEXT /
//   writes: N / header: LENGTH, the bytes / body: LENGTH, the bytes
// each line ended by "\r\n".
// Usage: IsapiHost LIBRARY OUTPUT_FILE QUERY...
#include <httpext.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kStartFailed = 1;
constexpr int kUsageError = 2;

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

void Serve(PFN_HTTPEXTENSIONPROC extension, const std::string& query, FILE* output) {
    Connection connection;
    connection.query = query;
    std::string method = "GET";
    std::string empty;
    EXTENSION_CONTROL_BLOCK block{};
    block.cbSize = sizeof block;
    block.dwVersion = MAKELONG(HSE_VERSION_MINOR, HSE_VERSION_MAJOR);
    block.ConnID = &connection;
    block.lpszMethod = method.data();
    block.lpszQueryString = connection.query.data();
    block.lpszPathInfo = empty.data();
    block.lpszPathTranslated = empty.data();
    block.lpszContentType = empty.data();
    block.GetServerVariable = GetServerVariable;
    block.WriteClient = WriteClient;
    block.ReadClient = ReadClient;
    block.ServerSupportFunction = ServerSupportFunction;
    const DWORD returned = extension(&block);
    std::fprintf(output, "request: %s\r\nreturned: %lu\r\nstatus code: %lu\r\nstatus: %s\r\nwrites: %d\r\n",
                 query.c_str(), returned, block.dwHttpStatusCode, connection.status.c_str(), connection.writes);
    std::fprintf(output, "header: %u\r\n%s\r\n", static_cast<unsigned>(connection.header.size()),
                 connection.header.c_str());
    std::fprintf(output, "body: %u\r\n", static_cast<unsigned>(connection.body.size()));
    std::fwrite(connection.body.data(), 1, connection.body.size(), output);
    std::fputs("\r\n", output);
    std::fflush(output);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: IsapiHost LIBRARY OUTPUT_FILE QUERY...\n");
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
    for (int i = 3; i < argc; ++i) Serve(extension, argv[i], output);
    if (stop) stop(HSE_TERM_MUST_UNLOAD);
    FreeLibrary(library);
    std::fclose(output);
    return 0;
}
