/*
 * Finds the mail exchanger of an address's domain by sending a hand-built DNS MX question over UDP
 * and reading the first answer's exchange name. MxQuery builds the question, ResolveMailExchanger
 * sends it to each server that DnsServers lists, and MxReplyHost with DecodeName reads what comes
 * back. Each attempt opens its own socket, so no state carries between attempts. A failed send, a
 * silent server or an unreadable reply moves on to the next attempt or server.
 */
#include "crash/delivery/MailExchanger.h"

#include <windows.h>

#include <iphlpapi.h>

#include "base/PlainText.h"
#include "crash/delivery/ClientSocket.h"

namespace faultra {
namespace {

// A DNS message's fixed header; the question's name starts right after these bytes.
constexpr size_t kHeaderSize = 12;
constexpr int kDnsPort = 53;
constexpr int kAttemptsPerServer = 3;

// The name at the position: labels, with pointers followed; empty when a
// label or pointer leaves the reply (or pointers loop).
std::string DecodeName(const std::string& reply, size_t position, size_t* after = nullptr) {
    std::string name;
    size_t end = 0;
    bool jumped = false;
    // The step bound ends pointer loops, which would otherwise spin forever. 128 labels or jumps
    // are more than any readable name needs.
    for (int steps = 0; steps < 128; ++steps) {
        if (position >= reply.size()) return {};
        const auto length = static_cast<unsigned char>(reply[position]);
        // A length byte with both top bits set (192 and up) is a pointer. Its low 6 bits and the
        // next byte give the offset, so 0xC0 0x0C jumps to offset 12, the question's name.
        if (length >= 192) {
            if (position + 1 >= reply.size()) return {};
            // Only the first pointer fixes where the name ends in the reply; later jumps land
            // inside the pointed-to bytes.
            if (!jumped) end = position + 2;
            jumped = true;
            position = (length & 63) * 256 + static_cast<unsigned char>(reply[position + 1]);
            continue;
        }
        // The empty label ends the name, and the dot added after the last label is dropped, so the
        // labels "mx", "example" and "com" give "mx.example.com".
        if (length == 0) {
            if (!jumped) end = position + 1;
            if (after != nullptr) *after = end;
            if (!name.empty() && name.back() == '.') name.pop_back();
            return name;
        }
        if (position + 1 + length > reply.size()) return {};
        name.append(reply, position + 1, length);
        name += '.';
        position += 1 + length;
    }
    return {};
}

}  // namespace

std::string MxQuery(const std::string& domain) {
    std::string query("AA\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", kHeaderSize);
    size_t start = 0;
    // The "<=" lets the label after the final dot through. Empty labels from doubled or trailing
    // dots are skipped, and labels over 63 bytes are cut, since a DNS label holds at most 63. For
    // "example.com" this appends 7 "example" 3 "com".
    while (start <= domain.size()) {
        size_t dot = domain.find('.', start);
        if (dot == std::string::npos) dot = domain.size();
        const std::string label = domain.substr(start, std::min<size_t>(dot - start, 63));
        if (!label.empty()) {
            query.push_back(static_cast<char>(label.size()));
            query += label;
        }
        start = dot + 1;
    }
    // The empty label closes the name, then come the type and class of the MX question.
    query += std::string("\x00\x00\x0F\x00\x01", 5);
    return query;
}

std::string MxReplyHost(const std::string& reply) {
    // Without an answer the bytes after the question belong to another
    // section, whose names are no mail exchanger.
    if (reply.size() <= kHeaderSize || (reply[6] == 0 && reply[7] == 0)) return {};
    // Bytes 6 and 7 of the header hold the answer count checked above. The name here is decoded
    // only to learn where the question ends.
    size_t question = 0;
    if (DecodeName(reply, kHeaderSize, &question).empty()) return {};
    // The answer is taken to start after the question's type and class with
    // a compressed name of 2 bytes.
    const size_t data = question + 16;
    if (data > reply.size()) return {};
    // The data begins with a 2-byte preference before the exchange name. When no name reads there,
    // the data's start is tried instead.
    std::string host = DecodeName(reply, data + 2);
    if (host.empty()) host = DecodeName(reply, data);
    return host;
}

std::string ResolveMailExchanger(const std::string& address, int timeoutMs, const std::vector<std::string>& servers) {
    // The three attempts share the timeout, each later one 100 ms longer. A 3000 ms timeout gives
    // 1050, 1150 and 1250 ms.
    const int attemptTimeout = (timeoutMs + 150) / 3;
    const size_t at = address.find('@');
    const std::string domain = at == std::string::npos ? address : address.substr(at + 1);
    const std::string query = MxQuery(domain);
    for (const std::string& server : servers) {
        for (int attempt = 0; attempt < kAttemptsPerServer; ++attempt) {
            try {
                TFaultraClientSocket socket(server, attemptTimeout + 100 * attempt, false, kDnsPort);
                // A UDP reply arrives as one datagram, so whatever is read is taken as whole.
                socket.SetReplyComplete([](const std::string&) { return true; });
                socket.Connect();
                // A short send counts as a failed attempt, and the next attempt starts.
                if (socket.SendText(query) != query.size()) continue;
                // An empty read on timeout makes MxReplyHost return empty, so the loop tries
                // again.
                const std::string reply = socket.ReadWithTimeout();
                if (std::string host = MxReplyHost(reply); !host.empty()) return host;
            } catch (const EFaultraSocketError&) {
                // An unreachable server is as good as a silent one: try the next.
            }
        }
    }
    // Reached when every attempt at every server failed, including when the server list is empty.
    std::string text = "Cannot resolve the \"" + domain + "\" MX record.";
    throw EFaultraSocketError(text);
}

std::vector<std::string> DnsServers(const std::string& fallback) {
    std::vector<std::string> servers;
    const auto addIfSet = [&servers](const char* address) {
        const std::string trimmed = base::Trimmed(address);
        if (!trimmed.empty() && trimmed != "0.0.0.0") servers.push_back(trimmed);
    };
    using GetNetworkParamsProc = DWORD(WINAPI*)(PFIXED_INFO, PULONG);
    // The IP helper library is loaded at run time. Without it or its function, only the fallback
    // is listed.
    if (const HMODULE library = LoadLibraryA("iphlpapi.dll")) {
        const auto getNetworkParams = reinterpret_cast<GetNetworkParamsProc>(
            reinterpret_cast<void*>(GetProcAddress(library, "GetNetworkParams")));
        ULONG size = 0;
        // The first call, with no buffer, only reports the size that the second call needs.
        if (getNetworkParams != nullptr && getNetworkParams(nullptr, &size) == ERROR_BUFFER_OVERFLOW) {
            std::string storage(size, '\0');
            auto* info = reinterpret_cast<PFIXED_INFO>(storage.data());
            if (getNetworkParams(info, &size) == ERROR_SUCCESS) {
                // The current server may appear again in the list. Duplicates are kept, so it can
                // be asked twice.
                if (info->CurrentDnsServer != nullptr) addIfSet(info->CurrentDnsServer->IpAddress.String);
                for (const IP_ADDR_STRING* entry = &info->DnsServerList; entry != nullptr; entry = entry->Next)
                    addIfSet(entry->IpAddress.String);
            }
        }
        FreeLibrary(library);
    }
    // The fallback goes last even when it already appears among the system's servers.
    if (!fallback.empty()) servers.push_back(fallback);
    return servers;
}

}  // namespace faultra
