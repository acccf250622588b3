/*
 * Names one module: the file that holds rtl::Exception::Class.
 */
#include "crash/capture/LibraryModules.h"

#include "base/ModuleAddress.h"
#include "rtl/Exceptions.h"

namespace faultra {

std::vector<std::string> LibraryModules() { return {base::ModuleFileNameOf(&rtl::Exception::Class)}; }

}  // namespace faultra
