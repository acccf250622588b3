/*
 * Turns an export name into unit, class and routine for a stack entry. A mangled library name is
 * unmangled, and a dotted name is cut at its first '@'. Either result is then split at dots into
 * two or three parts.
 */
#include "crash/debuginfo/lookup/ExportName.h"

#include <algorithm>
#include <vector>

namespace faultra {
namespace {

// "@Unit@@Name$qqrv" becomes "Unit._Name", "@Unit@Class@Name$qqrv" "Unit.Class.Name".
std::string LibraryName(std::string name) {
    name.erase(name.find('$'));
    if (!name.empty() && name.back() == '@') name.pop_back();
    name.erase(0, 1);
    if (const size_t pair = name.find("@@"); pair != std::string::npos) name[pair + 1] = '_';
    for (size_t i = 0; i < name.size(); ++i)
        if (name[i] == '@') name[i++] = '.';
    return name;
}

std::vector<std::string> PartsOf(const std::string& name) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t dot; (dot = name.find('.', from)) != std::string::npos; from = dot + 1)
        parts.push_back(name.substr(from, dot - from));
    parts.push_back(name.substr(from));
    return parts;
}

}  // namespace

void AssignRoutine(TFaultraStackEntry& entry, std::string routine) {
    if (!routine.empty() && routine[0] == '@') routine[0] = '_';
    entry.Routine.assign(routine);
}

void ApplyExportName(const std::string& exportName, TFaultraStackEntry& entry) {
    std::string name = exportName;
    if (name.empty()) return;
    // The '$' test guarantees that LibraryName finds a '$' to cut at.
    if (name.size() > 1 && name[0] == '@' && name[1] != '$' && name.find('$') != std::string::npos) {
        name = LibraryName(name);
    } else if (name[0] != '@' && name.find('.') != std::string::npos) {
        name.erase(std::min(name.find('@'), name.size()));
    } else {
        // Dotted names that did not match above, and names starting with '?', leave the entry
        // unchanged.
        if (name.find('.') == std::string::npos && name[0] != '?') {
            AssignRoutine(entry, name);
            entry.Kind = kKindRoutine;
        }
        return;
    }
    const std::vector<std::string> parts = PartsOf(name);
    // A name of one part, or of four or more, leaves the entry unchanged even though it was
    // already reduced.
    if (parts.size() != 2 && parts.size() != 3) return;
    entry.UnitFile.assign(parts[0] + ".pas");
    entry.OwnerClass.assign(parts.size() == 3 ? parts[1] : std::string());
    AssignRoutine(entry, parts.back());
    entry.Kind = kKindUnit;
}

}  // namespace faultra
