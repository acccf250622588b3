/*
 * Opens one TCP connection to the server and carries protocol traffic over it. Outgoing messages
 * go out whole from an XdrWriter. Incoming XDR items are read big-endian through receive, which
 * calls fill to pull 8 KB chunks into incoming_ and advances read_ past what has been consumed.
 * After startArc4, send encrypts each outgoing message and fill decrypts each incoming chunk,
 * using two separately advancing RC4 states. Socket errors, end of stream and oversized lengths
 * all go through fail, which throws ESQLError with a network code.
 */
#include "sqlclient/WireChannel.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "sqlclient/SqlError.h"
#include "base/Gcrypt.h"

namespace sqlclient {
namespace {

// A server that stops answering must not hang the program for good.
constexpr DWORD kReceiveTimeoutMs = 60000;

// The function-local static makes WSAStartup run once per process, however many channels are
// built, and C++ initializes it only once even across threads. The result is not checked here.
void StartWinsock() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

// Builds a single RC4 stream state. The channel needs two because each direction advances its own
// keystream. A failure to open or key the cipher is reported as a protocol error, not a network
// one.
gcry_cipher_hd_t OpenArc4(std::string_view key) {
    base::StartGcrypt();
    gcry_cipher_hd_t cipher = nullptr;
    if (gcry_cipher_open(&cipher, GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, 0) != 0 ||
        gcry_cipher_setkey(cipher, key.data(), key.size()) != 0) {
        gcry_cipher_close(cipher);
        throw ESQLError(codes::kProtocolError, "The wire cipher Arc4 is not available.");
    }
    return cipher;
}

}  // namespace

// Resolution asks for IPv4 only (AF_INET) and tries each returned address until one connects.
// lastError keeps the error of the latest failed attempt for the message. The port goes to
// getaddrinfo as decimal text, so 3050 becomes "3050". A resolution failure reports getaddrinfo's
// return code instead.
WireChannel::WireChannel(const std::string& host, uint16_t port)
    : host_(host), socket_(INVALID_SOCKET) {
    StartWinsock();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int error = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0)
        fail(codes::kNetworkError, "Failed to locate host machine.", error);
    int lastError = 0;
    for (addrinfo* address = found; address && socket_ == INVALID_SOCKET; address = address->ai_next) {
        SOCKET candidate = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (candidate == INVALID_SOCKET) {
            lastError = WSAGetLastError();
            continue;
        }
        if (connect(candidate, address->ai_addr, static_cast<int>(address->ai_addrlen)) == 0) {
            socket_ = candidate;
        } else {
            lastError = WSAGetLastError();
            closesocket(candidate);
        }
    }
    // Freed before the possible throw below, so a failed connect does not leak the address list.
    freeaddrinfo(found);
    if (socket_ == INVALID_SOCKET) fail(codes::kNetworkError, "Failed to establish a connection.", lastError);
    // Sends small request messages at once instead of holding them back under Nagle's algorithm.
    const BOOL noDelay = TRUE;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    // A recv that waits longer than the timeout fails, and fill reports that as "The server did
    // not answer."
    const DWORD timeout = kReceiveTimeoutMs;
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
}

WireChannel::~WireChannel() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    gcry_cipher_close(encrypt_);
    gcry_cipher_close(decrypt_);
}

// Builds the message from a headline chosen by code: the network code names host_, the read code
// names a read, and any other code names a write. A line of "-" plus what follows, then a
// socket-error line only when systemError is nonzero.
void WireChannel::fail(int32_t code, const char* what, int systemError) {
    std::string text = code == codes::kNetworkError
                           ? "Unable to complete network request to host \"" + host_ + "\"."
                           : std::string(code == codes::kNetworkReadError
                                             ? "Error reading data from the connection."
                                             : "Error writing data to the connection.");
    text += "\n-";
    text += what;
    if (systemError != 0) text += "\n-Socket error " + std::to_string(systemError) + ".";
    throw ESQLError(code, text);
}

// Copies the message bytes so they can be encrypted in place without touching the writer. The loop
// handles partial sends. A count of zero or less ends in a write error.
void WireChannel::send(const XdrWriter& message) {
    std::string bytes = message.bytes();
    if (encrypt_) gcry_cipher_encrypt(encrypt_, bytes.data(), bytes.size(), nullptr, 0);
    size_t sent = 0;
    while (sent < bytes.size()) {
        int count = ::send(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (count <= 0) fail(codes::kNetworkWriteError, "The server closed the connection.", WSAGetLastError());
        sent += static_cast<size_t>(count);
    }
}

// Takes whatever the socket has, up to 8192 bytes, and decrypts only these new bytes, so each byte
// passes through the RC4 state once and in arrival order.
void WireChannel::fill() {
    char chunk[8192];
    int count = recv(socket_, chunk, sizeof chunk, 0);
    // Zero means an orderly close, so there is no socket error to report. A negative count covers
    // both failures and the receive timeout.
    if (count == 0) fail(codes::kNetworkReadError, "The server closed the connection.", 0);
    if (count < 0) fail(codes::kNetworkReadError, "The server did not answer.", WSAGetLastError());
    if (decrypt_) gcry_cipher_decrypt(decrypt_, chunk, static_cast<size_t>(count), nullptr, 0);
    // The consumed prefix is dropped only here, when more data is needed, so incoming_ holds at
    // most the unread tail plus one chunk.
    incoming_.erase(0, read_);
    read_ = 0;
    incoming_.append(chunk, static_cast<size_t>(count));
}

// Calls fill until at least length unread bytes are buffered, which joins items split across TCP
// segments. For example, with 2 bytes unread and length 4, one fill keeps those 2 bytes at offset
// 0 and appends the new chunk after them.
void WireChannel::receive(char* target, size_t length) {
    while (incoming_.size() - read_ < length) fill();
    std::memcpy(target, incoming_.data() + read_, length);
    read_ += length;
}

uint32_t WireChannel::word() {
    unsigned char bytes[4];
    receive(reinterpret_cast<char*>(bytes), 4);
    // Builds the value most significant byte first: bytes 00 00 01 02 give 258.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

uint64_t WireChannel::quad() {
    // The high word is read in its own statement because the order in which the operands of | are
    // evaluated is unspecified.
    uint64_t high = word();
    return high << 32 | word();
}

std::string WireChannel::fixed(size_t length) {
    std::string bytes(length, '\0');
    receive(bytes.data(), length);
    char padding[3];
    // Skips padding up to the next multiple of four: length 5 reads 3 padding bytes, length 8
    // reads none. At most 3 are needed, which fits the array.
    receive(padding, (4 - length % 4) % 4);
    return bytes;
}

std::string WireChannel::buffer() {
    // Reads the item in the form XdrWriter::buffer writes it: a length word, then the bytes and
    // their padding.
    uint32_t length = word();
    // No reply of this client comes near this; a larger length means the
    // stream is out of step, and reading on would only allocate garbage.
    if (length > 64u * 1024 * 1024)
        fail(codes::kNetworkReadError, "The server sent a malformed message.", 0);
    return fixed(length);
}

// Both directions are keyed alike but kept as separate states, since encrypting and decrypting
// advance independently.
void WireChannel::startArc4(std::string_view key) {
    encrypt_ = OpenArc4(key);
    decrypt_ = OpenArc4(key);
}

}  // namespace sqlclient
