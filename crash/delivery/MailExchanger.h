#pragma once
#include <string>
#include <vector>

namespace faultra {

// The MX question for the domain, recursion desired.
std::string MxQuery(const std::string& domain);
// The exchange name of the reply's first answer, or empty when none can be read.
std::string MxReplyHost(const std::string& reply);

// The mail exchanger of the address' domain (the whole text when it has no
// "@"), asked of each DNS server in turn, three attempts each; raises
// EFaultraSocketError when none names one.
std::string ResolveMailExchanger(const std::string& address, int timeoutMs, const std::vector<std::string>& servers);

// The system's DNS servers, the current one first, without "0.0.0.0"
// entries, then the given fallback.
std::vector<std::string> DnsServers(const std::string& fallback);

}  // namespace faultra
