#include "crash/capture/LibraryModules.h"

#include "crash/capture/hook/ProtectedWrite.h"
#include "rtl/Exceptions.h"

namespace faultra {

std::vector<std::string> LibraryModules() { return {ModuleFileNameOf(&rtl::Exception::Class)}; }

}  // namespace faultra
