/*
 * Finds the files that belong with a .DB table by listing its folder and matching each name's base
 * against the table's, without regard to case. PX, VAL and MB fill single slots. Xnn/XGn and
 * Ynn/YGn files are collected by suffix, and each X is paired with the Y of the same suffix to
 * form the secondaries.
 */
#include "engine/paradox/Family.h"

#include <algorithm>
#include <cctype>

#include "base/AsciiCase.h"
#include "base/PathPieces.h"
#include "engine/paradox/FolderContents.h"

namespace engine::paradox {

namespace {

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// "X02" → "02", "XG0" → "G0"; empty when the extension is not an index of kind `kind`.
std::string IndexSuffix(const std::string& ext, char kind) {
    if (ext.size() != 3 || ext[0] != kind) return {};
    // A 'G' in second place takes any hex digit after it, so XG0 to XGF qualify; otherwise both
    // characters must be hex, as in X0A.
    if (ext[1] == 'G' && IsHex(ext[2])) return ext.substr(1);
    if (IsHex(ext[1]) && IsHex(ext[2])) return ext.substr(1);
    return {};
}

}  // namespace

std::vector<std::string> Family::files() const {
    // The table always comes first; each single slot is listed only when found, and each
    // secondary's Y only when it exists.
    std::vector<std::string> all{table};
    for (const std::string* one : {&primaryIndex, &validity, &blobs})
        if (!one->empty()) all.push_back(*one);
    for (const Secondary& secondary : secondaries) {
        all.push_back(secondary.x);
        if (!secondary.y.empty()) all.push_back(secondary.y);
    }
    return all;
}

bool SameName(const std::string& a, const std::string& b) { return base::SameTextIgnoringCase(a, b); }

Family FindFamily(const std::string& tablePath) {
    Family family;
    family.table = tablePath;
    const std::string folder = base::FolderOf(tablePath);
    const std::string name = base::FileNameOf(tablePath);
    const size_t dot = name.find_last_of('.');
    const std::string base = base::UpperAscii(dot == std::string::npos ? name : name.substr(0, dot));

    std::vector<std::string> names = ListFolder(folder);
    // Sorting makes the order of the secondaries independent of the folder listing. It also fixes
    // which file wins when two names fit one slot, since a later match overwrites an earlier one.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return base::LessIgnoringCase(a, b); });
    std::vector<std::pair<std::string, std::string>> xs, ys;  // suffix, path
    for (const std::string& candidate : names) {
        const size_t at = candidate.find_last_of('.');
        // Names without a dot are skipped. The base is everything before the last dot, as for the
        // table's own name.
        if (at == std::string::npos || base::UpperAscii(candidate.substr(0, at)) != base) continue;
        const std::string ext = base::UpperAscii(candidate.substr(at + 1));
        const std::string path = base::JoinPath(folder, candidate);
        if (ext == "PX") family.primaryIndex = path;
        else if (ext == "VAL") family.validity = path;
        else if (ext == "MB") family.blobs = path;
        else if (!IndexSuffix(ext, 'X').empty()) xs.emplace_back(IndexSuffix(ext, 'X'), path);
        else if (!IndexSuffix(ext, 'Y').empty()) ys.emplace_back(IndexSuffix(ext, 'Y'), path);
    }
    for (const auto& [suffix, path] : xs) {
        // An X whose suffix matches no Y keeps an empty y.
        Family::Secondary secondary{path, {}};
        for (const auto& [ySuffix, yPath] : ys)
            if (ySuffix == suffix) secondary.y = yPath;
        family.secondaries.push_back(secondary);
    }
    return family;
}

}  // namespace engine::paradox
