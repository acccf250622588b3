#pragma once
#include <string>

#include "rtl/Exceptions.h"

namespace faultra {

// Failures to redirect code; the runtime's optional hooks catch them.
RTL_EXCEPTION_CLASS(EHookError, rtl::Exception);

class EProcNull : public EHookError {
public:
    static const rtl::ClassInfo Class;
    explicit EProcNull(const std::string& name);
};

class EHookingError : public EHookError {
public:
    static const rtl::ClassInfo Class;
    explicit EHookingError(const std::string& name);
};

class ESharedArea : public EHookError {
public:
    static const rtl::ClassInfo Class;
    explicit ESharedArea(const std::string& moduleName);
};

}  // namespace faultra
