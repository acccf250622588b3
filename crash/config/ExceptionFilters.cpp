/*
 * Holds an options object's list of exception filters and finds the first enabled filter that
 * matches a thrown object, with every list change reported through the owner's Changed. Matching
 * first works out what the object answers to: an ActiveX container's listed class names, a library
 * exception's class record checked by inheritance, or else the C++ type's own and base names
 * compared exactly. Each enabled filter is then tried in list order against those and the handled
 * mark.
 */
#include "crash/config/ExceptionFilters.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "crash/config/ActiveXException.h"
#include "crash/config/ModuleOptions.h"
#include "crash/config/ThrownTypes.h"

namespace faultra {

// The class record of TActiveXException, with its name and instance size, links to
// rtl::Exception's record as its parent, so class-record checks see it as a library exception.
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

ErrorClasses ClassesOf(const std::type_info* type, const void* object) {
    ErrorClasses classes;
    if (!type || !object) return classes;
    // The ActiveX container is tested before rtl::Exception because its class record descends from
    // that one; in the other order its listed names would never be used.
    if (const auto* container = CaughtAs<TActiveXException>(*type, object)) {
        classes.fromActiveX = true;
        classes.names = container->ClassNames();
    } else if (const auto* exception = CaughtAs<rtl::Exception>(*type, object)) {
        classes.classInfo = exception->classInfo();
    } else {
        classes.names = TypeAndBaseNames(*type);
    }
    return classes;
}

bool Matches(const TFaultraExceptionFilter& filter, const ErrorClasses& classes, bool handled) {
    const auto& names = classes.names;
    const bool qualifies = filter.ErrorKind == 0 || (filter.ErrorKind == 1 && handled) ||
                           (filter.ErrorKind == 2 && !handled);
    // An ActiveX container's error is matched on its names whatever the filter's ErrorKind says;
    // every other error must pass the kind check first.
    if (!qualifies && !classes.fromActiveX) return false;
    // A class-record error matches through rtl::InheritsFrom, so a filter naming an ancestor class
    // also matches.
    if (classes.classInfo) return rtl::InheritsFrom(classes.classInfo, filter.ClassName.c_str());
    return std::find(names.begin(), names.end(), filter.ClassName) != names.end();
}

}  // namespace

int TFaultraExceptionsFilters::Add(const TFaultraExceptionFilter& filter) {
    items_.push_back(filter);
    owner_.Changed();
    // The new filter is appended, so its index is the last one.
    return Count() - 1;
}

void TFaultraExceptionsFilters::Delete(int index) {
    // `at` throws std::out_of_range for a bad index before anything is erased or the owner is
    // notified.
    items_.erase(items_.begin() + (&items_.at(index) - items_.data()));
    owner_.Changed();
}

void TFaultraExceptionsFilters::Clear() {
    items_.clear();
    owner_.Changed();
}

void TFaultraExceptionsFilters::CopyFrom(const TFaultraExceptionsFilters& other) {
    // Copying a list onto itself would empty the source in Clear, so it is skipped; otherwise the
    // owner hears one Changed for the Clear and one for each Add.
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
    // A null pointer has already answered -1, so a type is only asked of a live exception object.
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
