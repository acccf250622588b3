/*
 * Defines the runtime class information for the hooking exceptions, each derived from EHookError.
 * Each constructor builds its message from the routine or module name that the hooking code passes
 * in.
 */
#include "crash/hook/HookErrors.h"

namespace faultra {

RTL_DEFINE_CLASS_INFO(EHookError, rtl::Exception);
RTL_DEFINE_CLASS_INFO(EProcNull, EHookError);
RTL_DEFINE_CLASS_INFO(EHookingError, EHookError);
RTL_DEFINE_CLASS_INFO(ESharedArea, EHookError);

EProcNull::EProcNull(const std::string& name)
    : EHookError(&Class, "Cannot hook a null procedure (\"" + name + "\").") {}

EHookingError::EHookingError(const std::string& name)
    : EHookError(&Class, "Cannot hook the procedure \"" + name + "\".") {}

ESharedArea::ESharedArea(const std::string& moduleName)
    : EHookError(&Class, "Cannot hook the module \"" + moduleName + "\" located into the shared-area.") {}

}  // namespace faultra
