/*
 * Wraps one Winsock TCP or UDP socket. Connect resolves the host and connects within the timeout,
 * and SendText sends in chunks, each after the socket is writable. The read calls gather what
 * arrives until a completion test or a pause ends it. Every wait polls in short steps against
 * SendTimeLeft. Failures throw EFaultraSocketError with log_ attached, which holds the connection
 * line and all received text.
 */
#include "crash/delivery/ClientSocket.h"

#include <winsock.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "crash/delivery/SendBudget.h"
#include "crash/delivery/SystemMessage.h"

namespace faultra {

RTL_DEFINE_CLASS_INFO(EFaultraSocketError, rtl::Exception);

namespace {

constexpr int kWouldBlock = WSAEWOULDBLOCK;
constexpr size_t kSendChunk = 1024;
constexpr DWORD kMoreDataWaitMs = 1000;

std::string Format(const char* format, const std::string& value) {
    // The only conversion is %s, so the format's length plus the value's bounds the result;
    // snprintf's terminator lands on the string's own closing null, and resize drops the unused
    // rest.
    std::string text(std::strlen(format) + value.size(), '\0');
    text.resize(std::snprintf(text.data(), text.size() + 1, format, value.c_str()));
    return text;
}

std::once_flag socketsStarted;

// Waits until the socket is writable (or failed), in short steps so that the
// channel's budget and a cancel end the wait; false when the time ran out.
bool WaitWritable(uintptr_t socket, int timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(socket, &writable);
        FD_SET(socket, &failed);
        timeval step{0, 10000};
        // Winsock ignores select's first argument; a socket in the failed set counts too, since a
        // failed connect shows there.
        if (select(0, nullptr, &writable, &failed, &step) != 0) return true;
        // The limit is recomputed each 10 ms step, so a shrinking budget or a cancel ends the wait
        // early.
        if (GetTickCount() - start >= SendTimeLeft(static_cast<uint32_t>(timeoutMs))) return false;
    }
}

// Connects without blocking, so that an unanswered connection attempt is
// bounded like a reply; the socket is blocking again afterwards. Answers the
// error code, 0 when connected.
int ConnectWithin(uintptr_t socket, const sockaddr_in& peer, int timeoutMs) {
    u_long nonBlocking = 1;
    ioctlsocket(socket, FIONBIO, &nonBlocking);
    int code = 0;
    if (connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == SOCKET_ERROR) {
        code = WSAGetLastError();
        if (code == kWouldBlock) {
            if (WaitWritable(socket, timeoutMs)) {
                // SO_ERROR holds the pending connect's outcome, 0 on success.
                int length = sizeof code;
                if (getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code), &length) != 0)
                    code = WSAGetLastError();
            } else {
                code = WSAETIMEDOUT;
            }
        }
    }
    u_long blocking = 0;
    ioctlsocket(socket, FIONBIO, &blocking);
    return code;
}

}  // namespace

void StartSockets() {
    // Winsock 1.1 is started once per process; WSACleanup is registered at exit only when the
    // start succeeded.
    std::call_once(socketsStarted, [] {
        WSADATA data;
        if (WSAStartup(MAKEWORD(1, 1), &data) == 0) std::atexit([] { WSACleanup(); });
    });
}

TFaultraClientSocket::TFaultraClientSocket(std::string host, int timeoutMs, bool stream, int port)
    : host_(std::move(host)), port_(port), stream_(stream), timeoutMs_(timeoutMs), socket_(INVALID_SOCKET) {}

TFaultraClientSocket::~TFaultraClientSocket() {
    if (!connected_) return;
    try {
        Close();
    } catch (const EFaultraSocketError&) {
    }
}

void TFaultraClientSocket::Fail(const std::string& text) const {
    const std::string heading = "\r\nSocket log:\r\n";
    // The log is left off when empty or already contained in the text, so it never appears twice.
    if (log_.empty() || text.find(log_) != std::string::npos) throw EFaultraSocketError(text);
    throw EFaultraSocketError(text + heading + log_);
}

void TFaultraClientSocket::FailWithCode(const char* format, int code) { Fail(Format(format, SystemMessage(code))); }

void TFaultraClientSocket::Connect() {
    if (connected_) return;
    StartSockets();
    socket_ = socket(AF_INET, stream_ ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (socket_ == INVALID_SOCKET) FailWithCode("Invalid socket: \"%s\".", WSAGetLastError());
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<u_short>(port_));
    if (const hostent* entry = gethostbyname(host_.c_str());
        entry != nullptr && entry->h_addrtype == AF_INET && entry->h_addr_list[0] != nullptr)
        std::memcpy(&peer.sin_addr, entry->h_addr_list[0], sizeof peer.sin_addr);
    // On failure the socket is closed before throwing, so a later Connect starts afresh.
    if (const int code = ConnectWithin(socket_, peer, timeoutMs_); code != 0) {
        closesocket(socket_);
        socket_ = INVALID_SOCKET;
        FailWithCode("Connection error: \"%s\"", code);
    }
    connected_ = true;
    const auto* address = reinterpret_cast<const unsigned char*>(&peer.sin_addr);
    char line[64];
    std::snprintf(line, sizeof line, "Connected to %d.%d.%d.%d port %d\r\n", address[0], address[1], address[2],
                  address[3], port_);
    // The log restarts with each connection.
    log_ = line;
}

void TFaultraClientSocket::Close() {
    const bool closed = closesocket(socket_) != SOCKET_ERROR;
    const int code = closed ? 0 : WSAGetLastError();
    // The state is reset even when closing fails, before the error is thrown.
    socket_ = INVALID_SOCKET;
    connected_ = false;
    log_.clear();
    if (!closed) FailWithCode("Cannot close the socket: \"%s\"", code);
}

int TFaultraClientSocket::SendBytes(const char* bytes, int length) {
    if (!connected_) return 0;
    // A peer that stops reading fills the buffers: a blocking send would
    // then wait past the budget and a cancel.
    if (!WaitWritable(socket_, timeoutMs_)) Fail("Socket timeout.");
    const int sent = send(socket_, bytes, length, 0);
    if (sent != SOCKET_ERROR) return sent;
    const int code = WSAGetLastError();
    // Would-block returns -1 without closing, which stops SendText.
    if (code == kWouldBlock) return -1;
    // Close clears the log, so it is saved and put back for the error text.
    const std::string log = log_;
    Close();
    log_ = log;  // the error tells what came before
    if (code != 0) FailWithCode("Error into \"send\": \"%s\"", code);
    return -1;
}

size_t TFaultraClientSocket::SendText(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // Example: 2500 bytes go as 1024, 1024 and 452 unless send takes fewer; a return of 0 or
        // -1 ends the loop, and the count sent so far is returned.
        const int chunk = static_cast<int>(std::min(kSendChunk, text.size() - done));
        const int sent = SendBytes(text.data() + done, chunk);
        if (sent <= 0) break;
        done += sent;
        if (sent_) sent_(done + 1, text.size());
    }
    return done;
}

int TFaultraClientSocket::Available() {
    if (!connected_) return 0;
    u_long count = 0;
    // A failed query reads as nothing available.
    if (ioctlsocket(socket_, FIONREAD, &count) == SOCKET_ERROR) return 0;
    return static_cast<int>(count);
}

std::string TFaultraClientSocket::ReadAvailable() {
    std::string result;
    int count = Available();
    while (count > 0) {
        std::string piece(count, '\0');
        const int read = recv(socket_, piece.data(), count, 0);
        if (read == SOCKET_ERROR) {
            const int code = WSAGetLastError();
            if (code == kWouldBlock) break;
            const std::string log = log_;
            Close();
            log_ = log;
            FailWithCode("Error into \"recv\": \"%s\"", code);
        }
        if (read == 0) break;
        piece.resize(read);
        result += piece;
        log_ += piece;
        // complete_ sees the whole reply so far and can end reading early.
        if (complete_ && complete_(result)) break;
        // After each piece, waits up to a second within the channel's budget for more data; if
        // none comes, the read ends.
        const DWORD start = GetTickCount();
        while ((count = Available()) == 0 && GetTickCount() - start < SendTimeLeft(kMoreDataWaitMs)) Sleep(1);
    }
    return result;
}

std::string TFaultraClientSocket::ReadWithTimeout() {
    const DWORD start = GetTickCount();
    for (;;) {
        std::string reply = ReadAvailable();
        // The channel's budget and a cancel end the wait too.
        if (!reply.empty() || GetTickCount() - start >= SendTimeLeft(static_cast<uint32_t>(timeoutMs_))) return reply;
        Sleep(1);
    }
}

std::string TFaultraClientSocket::ReadOrFail() {
    std::string reply = ReadWithTimeout();
    if (reply.empty()) Fail("Socket timeout.");
    return reply;
}

}  // namespace faultra
