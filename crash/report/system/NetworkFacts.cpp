/*
 * Lists every network adapter's address, mask, gateway, first two DNS servers and DHCP state. Each
 * kind goes in its own text, with adapters joined by " - " in the same order, so the nth entry of
 * each text belongs to the same adapter. The IP helper library is loaded at run time. Without
 * either function, or when the adapter list cannot be read, all six texts stay empty.
 */
#include "crash/report/system/NetworkFacts.h"

#include <winsock2.h>

#include <windows.h>

#include <iphlpapi.h>

#include <cstdlib>
#include <vector>

#include "base/ExportedProcedure.h"

namespace faultra {
namespace {

constexpr const char* kSeparator = " - ";
// Used when an address is empty or a DNS server is not known.
constexpr const char* kNoAddress = "000.000.000.000";
// As wide as an address, so that the separators line up.
constexpr size_t kDhcpWordWidth = 15;

struct IpHelper {
    using GetAdaptersInfoFn = DWORD(WINAPI*)(PIP_ADAPTER_INFO, PULONG);
    using GetPerAdapterInfoFn = DWORD(WINAPI*)(ULONG, PIP_PER_ADAPTER_INFO, PULONG);
    GetAdaptersInfoFn adaptersInfo = nullptr;
    GetPerAdapterInfoFn perAdapterInfo = nullptr;

    IpHelper() {
        HMODULE library = LoadLibraryA("iphlpapi.dll");
        if (!library) return;
        adaptersInfo = base::ExportedProcedure<GetAdaptersInfoFn>(library, "GetAdaptersInfo");
        perAdapterInfo = base::ExportedProcedure<GetPerAdapterInfoFn>(library, "GetPerAdapterInfo");
    }
};

// Every value gets a trailing separator; DropLastSeparator removes the final one once all adapters
// are listed.
void Append(std::string& text, const std::string& value) { text += value + kSeparator; }

void DropLastSeparator(std::string& text) {
    // Only a trailing " - " of exactly three characters is removed.
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, kSeparator) == 0) text.resize(text.size() - 3);
}

void AppendNameServers(NetworkTexts& texts, const IpHelper& helper, ULONG index) {
    ULONG size = 0;
    helper.perAdapterInfo(index, nullptr, &size);
    std::vector<BYTE> buffer(size ? size : 1);
    std::string first = kNoAddress;
    std::string second = kNoAddress;
    if (size &&
        helper.perAdapterInfo(index, reinterpret_cast<PIP_PER_ADAPTER_INFO>(buffer.data()), &size) == ERROR_SUCCESS) {
        const auto* info = reinterpret_cast<const IP_PER_ADAPTER_INFO*>(buffer.data());
        const IP_ADDR_STRING& server = info->DnsServerList;
        first = PaddedAddress(server.IpAddress.String);
        // The second server is taken only when the list has another entry.
        if (server.Next) second = PaddedAddress(server.Next->IpAddress.String);
    }
    Append(texts.dns1, first);
    Append(texts.dns2, second);
}

}  // namespace

std::string PaddedAddress(const std::string& address) {
    if (address.empty()) return kNoAddress;
    std::string padded;
    size_t start = 0;
    while (start <= address.size()) {
        size_t dot = address.find('.', start);
        if (dot == std::string::npos) dot = address.size();
        std::string number = address.substr(start, dot - start);
        if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
        if (!padded.empty()) padded += '.';
        padded += number;
        start = dot + 1;
    }
    return padded;
}

NetworkTexts NetworkAdapterTexts() {
    NetworkTexts texts;
    const IpHelper helper;
    if (!helper.adaptersInfo || !helper.perAdapterInfo) return texts;
    ULONG size = 0;
    // The first call must answer ERROR_BUFFER_OVERFLOW with the needed size. Any other answer,
    // such as when there are no adapters, leaves the texts empty.
    if (helper.adaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0) return texts;
    std::vector<BYTE> buffer(size);
    auto* adapters = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data());
    if (helper.adaptersInfo(adapters, &size) != ERROR_SUCCESS) return texts;
    for (const IP_ADAPTER_INFO* adapter = adapters; adapter; adapter = adapter->Next) {
        Append(texts.addresses, PaddedAddress(adapter->IpAddressList.IpAddress.String));
        Append(texts.masks, PaddedAddress(adapter->IpAddressList.IpMask.String));
        Append(texts.gateways, PaddedAddress(adapter->GatewayList.IpAddress.String));
        std::string dhcp = adapter->DhcpEnabled ? "ON" : "OFF";
        // "ON" or "OFF" is padded with blanks to 15 characters, the width of a padded address.
        dhcp.resize(kDhcpWordWidth, ' ');
        Append(texts.dhcp, dhcp);
        AppendNameServers(texts, helper, adapter->Index);
    }
    // Removes the trailing separator from each of the six texts.
    for (std::string* text : {&texts.addresses, &texts.masks, &texts.gateways, &texts.dns1, &texts.dns2, &texts.dhcp}) {
        DropLastSeparator(*text);
    }
    return texts;
}

}  // namespace faultra
