#pragma once
#include <string>

namespace faultra {

// The network items, each the adapters' values in adapter order joined by
// " - ", addresses as "192.168.001.010".
struct NetworkTexts {
    std::string addresses;
    std::string masks;
    std::string gateways;
    std::string dns1;
    std::string dns2;
    std::string dhcp;
};

NetworkTexts NetworkAdapterTexts();

// An address with each number padded to three digits; "000.000.000.000"
// for an empty one.
std::string PaddedAddress(const std::string& address);

}  // namespace faultra
