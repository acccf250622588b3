#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// The name=value parameters of an SQL server connection, in the order they
// were set; names compare without regard to case.
class ConnectionParams {
public:
    using Entry = std::pair<std::string, std::string>;

    // The value set for the name; empty when it was never set.
    std::string Value(std::string_view name) const;
    // Replaces the name's value, or adds the name at the end.
    void SetValue(std::string_view name, std::string value);
    void Clear() { entries_.clear(); }
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace app
