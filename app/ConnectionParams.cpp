/*
 * Keeps parameters as an ordered list searched front to back with ASCII-only case folding, so a
 * name that differs only in case reuses the first entry.
 */
#include "app/ConnectionParams.h"

#include "base/AsciiCase.h"

namespace app {

std::string ConnectionParams::Value(std::string_view name) const {
    for (const Entry& entry : entries_)
        if (base::SameTextIgnoringCase(entry.first, name)) return entry.second;
    return {};
}

void ConnectionParams::SetValue(std::string_view name, std::string value) {
    for (Entry& entry : entries_) {
        if (base::SameTextIgnoringCase(entry.first, name)) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::string(name), std::move(value));
}

}  // namespace app
