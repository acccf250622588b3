#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace faultra {

class TFaultraModuleOptions;

// Treats errors of one class differently from the rest.
struct TFaultraExceptionFilter {
    bool Enabled = true;
    std::string ClassName;
    std::string Message;     // replaces the shown message when not empty
    uint8_t ErrorKind = 0;   // 0 any, 1 handled only, 2 unhandled only
    uint8_t DialogChoice = 1;  // 0 none, 1 the options' own, 2 box, 3 compact, 4 detailed
    uint8_t HandlerKind = 2;   // 2 full handling, 1 the library's, 0 none
    uint8_t Action = 0;        // 0 nothing, 1 terminate, 2 restart

    bool operator==(const TFaultraExceptionFilter&) const = default;
};

// The filters of one options object; every change notifies the owner.
class TFaultraExceptionsFilters {
public:
    explicit TFaultraExceptionsFilters(TFaultraModuleOptions& owner) : owner_(owner) {}
    TFaultraExceptionsFilters(const TFaultraExceptionsFilters&) = delete;
    TFaultraExceptionsFilters& operator=(const TFaultraExceptionsFilters&) = delete;

    int Add(const TFaultraExceptionFilter& filter);
    void Delete(int index);
    void Clear();
    void CopyFrom(const TFaultraExceptionsFilters& other);
    void Replace(std::vector<TFaultraExceptionFilter> filters);

    int Count() const { return static_cast<int>(items_.size()); }
    const TFaultraExceptionFilter& Items(int index) const { return items_.at(index); }
    const std::vector<TFaultraExceptionFilter>& All() const { return items_; }

    // Index of the first enabled filter matching the error, or -1. `handled`
    // is the handled mark of the error's notification record. The error is
    // looked at in place (as a raise hook sees it), never thrown again.
    int FindMatchingFilter(const std::type_info* type, const void* object, bool handled) const;
    int FindMatchingFilter(const std::exception_ptr& error, bool handled) const;

private:
    TFaultraModuleOptions& owner_;
    std::vector<TFaultraExceptionFilter> items_;
};

}  // namespace faultra
