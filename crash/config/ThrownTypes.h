#pragma once
#include <string>
#include <typeinfo>
#include <vector>

namespace faultra {

// A thrown object as `Wanted` when its type is or derives from it (the test
// a catch clause makes), else null. The object is looked at in place.
const void* CaughtAs(const std::type_info& wanted, const std::type_info& type, const void* object);

template <typename Wanted>
const Wanted* CaughtAs(const std::type_info& type, const void* object) {
    return static_cast<const Wanted*>(CaughtAs(typeid(Wanted), type, object));
}

// The C++ name of a type ("std::runtime_error", "int").
std::string DemangledName(const std::type_info& type);

// The names a C++ class answers to: its qualified and its plain name, then
// those of its bases, depth first.
std::vector<std::string> TypeAndBaseNames(const std::type_info& type);

}  // namespace faultra
