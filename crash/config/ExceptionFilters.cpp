#include "crash/config/ExceptionFilters.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "crash/config/ActiveXException.h"
#include "crash/config/ModuleOptions.h"

namespace faultra {

const rtl::ClassInfo TActiveXException::Class = {&TActiveXException::Class, "TActiveXException",
                                                 &rtl::Exception::Class, sizeof(TActiveXException)};

namespace {

// What an error answers to: the class record of a program exception (names
// compared as class records compare them), else exact names: those an
// ActiveX container lists, or a C++ class and its bases.
struct ErrorClasses {
    const rtl::ClassInfo* classInfo = nullptr;
    bool fromActiveX = false;
    std::vector<std::string> names;
};

std::string Demangled(const std::type_info& type) {
    int status = 0;
    char* text = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && text ? text : type.name();
    std::free(text);
    return name;
}

// A C++ class answers to its qualified name and to its plain name.
void AddTypeAndBases(const std::type_info& type, std::vector<std::string>& names) {
    const std::string name = Demangled(type);
    names.push_back(name);
    const size_t scope = name.substr(0, name.find('<')).rfind("::");
    if (scope != std::string::npos) names.push_back(name.substr(scope + 2));
    if (auto single = dynamic_cast<const abi::__si_class_type_info*>(&type)) {
        AddTypeAndBases(*single->__base_type, names);
    } else if (auto multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
        for (unsigned i = 0; i < multiple->__base_count; ++i)
            AddTypeAndBases(*multiple->__base_info[i].__base_type, names);
    }
}

// The thrown object as `Wanted`, when its type is or derives from it; the
// same test a catch clause makes.
template <typename Wanted>
const Wanted* As(const std::type_info& type, const void* object) {
    void* adjusted = const_cast<void*>(object);
    return typeid(Wanted).__do_catch(&type, &adjusted, 1) ? static_cast<const Wanted*>(adjusted) : nullptr;
}

ErrorClasses ClassesOf(const std::type_info* type, const void* object) {
    ErrorClasses classes;
    if (!type || !object) return classes;
    if (const auto* container = As<TActiveXException>(*type, object)) {
        classes.fromActiveX = true;
        classes.names = container->ClassNames();
    } else if (const auto* exception = As<rtl::Exception>(*type, object)) {
        classes.classInfo = exception->classInfo();
    } else {
        AddTypeAndBases(*type, classes.names);
    }
    return classes;
}

bool Matches(const TFaultraExceptionFilter& filter, const ErrorClasses& classes, bool handled) {
    const auto& names = classes.names;
    const bool qualifies = filter.ErrorKind == 0 || (filter.ErrorKind == 1 && handled) ||
                           (filter.ErrorKind == 2 && !handled);
    if (!qualifies && !classes.fromActiveX) return false;
    if (classes.classInfo) return rtl::InheritsFrom(classes.classInfo, filter.ClassName.c_str());
    return std::find(names.begin(), names.end(), filter.ClassName) != names.end();
}

}  // namespace

int TFaultraExceptionsFilters::Add(const TFaultraExceptionFilter& filter) {
    items_.push_back(filter);
    owner_.Changed();
    return Count() - 1;
}

void TFaultraExceptionsFilters::Delete(int index) {
    items_.erase(items_.begin() + (&items_.at(index) - items_.data()));
    owner_.Changed();
}

void TFaultraExceptionsFilters::Clear() {
    items_.clear();
    owner_.Changed();
}

void TFaultraExceptionsFilters::CopyFrom(const TFaultraExceptionsFilters& other) {
    if (&other == this) return;
    Clear();
    for (const TFaultraExceptionFilter& filter : other.items_) Add(filter);
}

void TFaultraExceptionsFilters::Replace(std::vector<TFaultraExceptionFilter> filters) {
    items_ = std::move(filters);
    owner_.Changed();
}

int TFaultraExceptionsFilters::FindMatchingFilter(const std::exception_ptr& error, bool handled) const {
    // libstdc++ keeps the thrown object's address as the pointer's only field.
    static_assert(sizeof(std::exception_ptr) == sizeof(void*));
    if (!error) return -1;
    const void* object = nullptr;
    std::memcpy(&object, &error, sizeof object);
    return FindMatchingFilter(error.__cxa_exception_type(), object, handled);
}

int TFaultraExceptionsFilters::FindMatchingFilter(const std::type_info* type, const void* object,
                                                  bool handled) const {
    const ErrorClasses classes = ClassesOf(type, object);
    for (int index = 0; index < Count(); ++index)
        if (items_[index].Enabled && Matches(items_[index], classes, handled)) return index;
    return -1;
}

}  // namespace faultra
