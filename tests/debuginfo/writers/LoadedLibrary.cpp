/*
 * Writes a built image into the test folder and loads it with DONT_RESOLVE_DLL_REFERENCES, so its
 * imports are not loaded and its entry point is not called. A failed load throws with the system
 * error code.
 */
#include "LoadedLibrary.h"

#include <stdexcept>

namespace faultra::testing {

LoadedLibrary::LoadedLibrary(const TestFolder& folder, const std::string& name, const PeImageWriter& image)
    : LoadedLibrary(folder.Write(name, image.Build())) {}

LoadedLibrary::LoadedLibrary(const std::string& path)
    : path_(path), handle_(LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES)) {
    if (!handle_) throw std::runtime_error("cannot load " + path + ": error " + std::to_string(GetLastError()));
}

// Clears the handle, so a later call, such as the destructor's, does nothing.
void LoadedLibrary::unload() {
    if (handle_) FreeLibrary(handle_);
    handle_ = nullptr;
}

}  // namespace faultra::testing
