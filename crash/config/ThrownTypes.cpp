/*
 * Answers questions about thrown C++ objects from their std::type_info through the C++ ABI's
 * type_info classes in cxxabi.h. It can test whether an object matches a catch clause, give a
 * readable type name, and list every name a class answers to. That list comes from a recursive
 * walk over the ABI's records for single and for multiple or virtual inheritance.
 */
#include "crash/config/ThrownTypes.h"

#include <cxxabi.h>

#include <cstdlib>

namespace faultra {
namespace {

void AddTypeAndBases(const std::type_info& type, std::vector<std::string>& names) {
    const std::string name = DemangledName(type);
    names.push_back(name);
    // The plain name is cut at the last "::" before any '<', so scopes inside template arguments
    // are ignored: "ns::Box<a::B>" gives "Box<a::B>".
    const size_t scope = name.substr(0, name.find('<')).rfind("::");
    if (scope != std::string::npos) names.push_back(name.substr(scope + 2));
    if (auto single = dynamic_cast<const abi::__si_class_type_info*>(&type)) {
        AddTypeAndBases(*single->__base_type, names);
    } else if (auto multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
        for (unsigned i = 0; i < multiple->__base_count; ++i)
            AddTypeAndBases(*multiple->__base_info[i].__base_type, names);
    }
}

}  // namespace

const void* CaughtAs(const std::type_info& wanted, const std::type_info& type, const void* object) {
    void* adjusted = const_cast<void*>(object);
    return wanted.__do_catch(&type, &adjusted, 1) ? adjusted : nullptr;
}

std::string DemangledName(const std::type_info& type) {
    int status = 0;
    char* text = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && text ? text : type.name();
    std::free(text);
    return name;
}

std::vector<std::string> TypeAndBaseNames(const std::type_info& type) {
    std::vector<std::string> names;
    AddTypeAndBases(type, names);
    return names;
}

}  // namespace faultra
