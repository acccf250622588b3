#pragma once
#include <string>
#include <vector>

#include "rtl/Exceptions.h"

namespace faultra {

// An error reported through ActiveX: it carries the class names the server
// gave for it rather than a class of its own.
class TActiveXException : public rtl::Exception {
public:
    static const rtl::ClassInfo Class;

    TActiveXException(std::string message, std::vector<std::string> classNames)
        : rtl::Exception(&Class, std::move(message)), classNames_(std::move(classNames)) {}

    const std::vector<std::string>& ClassNames() const { return classNames_; }

private:
    std::vector<std::string> classNames_;
};

}  // namespace faultra
