/*
 * Runs a body and reports through an HRESULT whether it threw.
 */
#include "rtl/SafeCall.h"

namespace rtl {

HRESULT SafeCallInvoke(const std::function<void()>& body) {
    try {
        body();
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace rtl
