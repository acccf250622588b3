#include "app/ConnectionParams.h"

#include <algorithm>
#include <cctype>

namespace app {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::string TConnectionParams::Value(std::string_view name) const {
    for (const Entry& entry : entries_)
        if (SameName(entry.first, name)) return entry.second;
    return {};
}

void TConnectionParams::SetValue(std::string_view name, std::string value) {
    for (Entry& entry : entries_) {
        if (SameName(entry.first, name)) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::string(name), std::move(value));
}

}  // namespace app
