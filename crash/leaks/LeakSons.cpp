#include "crash/leaks/LeakSons.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "base/MemoryAccess.h"
#include "crash/debuginfo/lookup/ResolveAddress.h"

namespace faultra {
namespace {

// The routine a code address lies in, as the look-up names it.
struct RoutinePlace {
    const void* module;
    std::string unit, ownerClass, routine;

    bool operator==(const RoutinePlace& other) const {
        return module == other.module && unit == other.unit && ownerClass == other.ownerClass &&
               routine == other.routine;
    }
};

std::optional<RoutinePlace> PlaceOf(uint32_t address) {
    const auto entry = ResolveAddress(address, 0, false, true);
    if (entry->Kind < kKindUnit) return std::nullopt;
    return RoutinePlace{entry->Module, entry->UnitFile.str(), entry->OwnerClass.str(), entry->Routine.str()};
}

// The class whose constructor the direct call at `site` calls; empty for
// any other call. A class template's constructor is named without the
// template's arguments.
std::string ConstructedClass(uint32_t site) {
    const auto* call = reinterpret_cast<const uint8_t*>(uintptr_t{site});
    if (!base::IsReadable(call, 5) || call[0] != 0xE8) return {};
    int32_t displacement;
    std::memcpy(&displacement, call + 1, sizeof displacement);
    const std::optional<RoutinePlace> called = PlaceOf(site + 5 + static_cast<uint32_t>(displacement));
    if (!called || called->ownerClass.empty()) return {};
    if (called->routine != called->ownerClass.substr(0, called->ownerClass.find('<'))) return {};
    return called->ownerClass;
}

// A type's name without the scopes it is declared in:
// "ns::Outer::Name<ns::Arg>" is "Name<ns::Arg>".
std::string UnqualifiedName(const std::string& typeName) {
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i + 1 < typeName.size(); ++i) {
        if (typeName[i] == '<') ++depth;
        if (typeName[i] == '>') --depth;
        if (depth == 0 && typeName[i] == ':' && typeName[i + 1] == ':') start = ++i + 1;
    }
    return typeName.substr(start);
}

// The leaked objects: their class as constructors are named, and the
// routine that allocated them.
struct LeakedObject {
    std::string className;
    uint32_t allocation = 0;
    std::optional<RoutinePlace> allocatedIn;
};

std::vector<std::optional<LeakedObject>> LeakedObjects(const std::vector<LeakedBlocks>& leaks) {
    std::vector<std::optional<LeakedObject>> objects(leaks.size());
    for (size_t i = 0; i < leaks.size(); ++i) {
        if (leaks[i].typeName == kDataLeakType) continue;
        const uint32_t allocation = leaks[i].allocationAddresses.front();
        objects[i] = LeakedObject{UnqualifiedName(leaks[i].typeName), allocation, PlaceOf(allocation)};
    }
    return objects;
}

constexpr size_t kNone = static_cast<size_t>(-1);

// The leaked object, earlier in the list, under whose construction the
// leak's blocks were allocated; kNone when there is none. Of several
// candidates the nearest allocation before the constructor's call wins, and
// of one place the latest allocated (objects made in a loop).
size_t FatherOf(const std::vector<LeakedBlocks>& leaks, const std::vector<std::optional<LeakedObject>>& objects,
                size_t son) {
    const std::vector<uint32_t>& sites = leaks[son].allocationAddresses;
    for (size_t k = 1; k < sites.size() && sites[k] != 0; ++k) {
        const std::string constructed = ConstructedClass(sites[k]);
        if (constructed.empty()) continue;
        const std::optional<RoutinePlace> caller = PlaceOf(sites[k]);
        if (!caller) continue;
        size_t father = kNone;
        for (size_t j = 0; j < son; ++j) {
            const std::optional<LeakedObject>& object = objects[j];
            if (!object || object->className != constructed || object->allocation >= sites[k] ||
                object->allocatedIn != caller)
                continue;
            if (father == kNone || object->allocation >= objects[father]->allocation) father = j;
        }
        if (father != kNone) return father;
    }
    return kNone;
}

}  // namespace

void FoldSons(std::vector<LeakedBlocks>& leaks) {
    const std::vector<std::optional<LeakedObject>> objects = LeakedObjects(leaks);
    if (std::none_of(objects.begin(), objects.end(), [](const auto& object) { return object.has_value(); })) return;
    std::vector<size_t> fathers(leaks.size(), kNone);
    for (size_t i = 0; i < leaks.size(); ++i) fathers[i] = FatherOf(leaks, objects, i);
    // A father always precedes its sons: going backwards, each son has its
    // own sons in its total when it joins its father.
    std::vector<bool> folded(leaks.size(), false);
    for (size_t i = leaks.size(); i-- > 0;) {
        if (fathers[i] == kNone) continue;
        leaks[fathers[i]].totalSize += leaks[i].totalSize;
        folded[i] = true;
    }
    size_t kept = 0;
    for (size_t i = 0; i < leaks.size(); ++i) {
        if (folded[i]) continue;
        if (kept != i) leaks[kept] = std::move(leaks[i]);
        ++kept;
    }
    leaks.resize(kept);
}

}  // namespace faultra
