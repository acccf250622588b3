/*
 * Reads the engine's configuration. ParseAliasConfig turns INI-style text into aliases, a private
 * folder and backup limits, and rejects the whole text on any line it does not accept.
 * AliasConfigPath and DefaultPrivateDir supply the file location and the fallback folder. Parsing
 * tracks the current section and appends a default alias at each alias header, so the Path and
 * Type lines that follow fill in the newest alias.
 */
#include "engine/AliasConfig.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "base/PathPieces.h"
#include "engine/paradox/Family.h"
#include "engine/paradox/FileReader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace engine {

namespace {

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Empty when the module path cannot be read or would not fit the buffer; readlink adds no
// terminator, so the length it returns is used.
std::string ExecutableFolder() {
#ifdef _WIN32
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return n == 0 || n >= MAX_PATH ? std::string() : base::FolderOf(std::string(path, n));
#else
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    return n <= 0 || size_t(n) >= sizeof path ? std::string() : base::FolderOf(std::string(path, size_t(n)));
#endif
}

// A whole number from 1 up to `limit`, in decimal.
std::optional<uint64_t> PositiveNumber(const std::string& text, uint64_t limit) {
    // At most 12 digits keeps the value below 10^12, so it cannot overflow; leading zeros are
    // accepted ("007" gives 7), and "0" is refused.
    if (text.empty() || text.size() > 12) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
    }
    if (value == 0 || value > limit) return std::nullopt;
    return value;
}

}  // namespace

std::optional<AliasConfig> ParseAliasConfig(const std::string& text) {
    AliasConfig config;
    enum { None, InAlias, InEngine, InProgram } section = None;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Trimming also removes the CR of CRLF line ends.
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            // A header must close with "]". A lone "[" fails here, and "[]" fails below as an
            // unknown section.
            if (line.back() != ']') return std::nullopt;
            const std::string title = Trim(line.substr(1, line.size() - 2));
            if (engine::paradox::SameName(title, "Engine")) {
                section = InEngine;
            } else if (engine::paradox::SameName(title, "Delivery")) {
                // The program's own settings (where its crash reports go): it reads them itself.
                section = InProgram;
            } else if (title.size() > 6 && engine::paradox::SameName(title.substr(0, 6), "Alias ")) {
                const std::string name = Trim(title.substr(6));
                if (name.empty() || name.size() > 31) return std::nullopt;
                for (const Alias& alias : config.aliases)
                    if (engine::paradox::SameName(alias.name, name)) return std::nullopt;
                // Names compare without case, so "Sales" and "SALES" count as duplicates; a new
                // alias starts with an empty path and the desktop type.
                config.aliases.push_back({name, "", "STANDARD"});
                section = InAlias;
            } else {
                return std::nullopt;
            }
            continue;
        }
        // Lines under [Delivery] are skipped unchecked, even without "=".
        if (section == InProgram) continue;
        const size_t eq = line.find('=');
        // A key before any section header is an error.
        if (eq == std::string::npos || section == None) return std::nullopt;
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (section == InEngine && engine::paradox::SameName(key, "PrivateDir")) {
            config.privateDir = value;
        } else if (section == InEngine && engine::paradox::SameName(key, "BackupsPerTable")) {
            const auto count = PositiveNumber(value, 100000);
            if (!count) return std::nullopt;
            config.backups.perTable = unsigned(*count);
        } else if (section == InEngine && engine::paradox::SameName(key, "BackupsMaxMB")) {
            const auto megabytes = PositiveNumber(value, uint64_t(1) << 30);
            if (!megabytes) return std::nullopt;
            config.backups.maxMegabytes = *megabytes;
        } else if (section == InAlias && engine::paradox::SameName(key, "Path") && value.size() <= 260) config.aliases.back().path = value;
        else if (section == InAlias && engine::paradox::SameName(key, "Type") && !value.empty() && value.size() <= 31)
            config.aliases.back().driverType = value;
        else
            return std::nullopt;
    }
    return config;
}

std::string AliasConfigPath() {
    // The variable wins only when it is set and non-empty.
    if (const char* path = std::getenv("MENDORA_ALIASES"); path && *path) return path;
    return base::JoinPath(ExecutableFolder(), "aliases.ini");
}

std::string DefaultPrivateDir() {
#ifdef _WIN32
    char temp[MAX_PATH];
    const DWORD n = GetTempPathA(MAX_PATH, temp);
    // Falls back to the current folder when the temporary path is unavailable or too long.
    const std::string base = n == 0 || n >= MAX_PATH ? std::string(".") : std::string(temp, n);
#else
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && *tmp ? tmp : "/tmp";
#endif
    return base::JoinPath(base, "Mendora");
}

}  // namespace engine
