#pragma once
#include <windows.h>

#include <functional>

namespace rtl {

// Runs the body of a safe-call method: nothing escapes it, an exception
// becomes the error code the method returns (E_UNEXPECTED), as the callers
// of such methods across module and language borders expect. S_OK when the
// body returns normally.
HRESULT SafeCallInvoke(const std::function<void()>& body);

}  // namespace rtl
