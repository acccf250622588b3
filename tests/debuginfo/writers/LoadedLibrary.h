#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "PeImageWriter.h"
#include "TestFolder.h"

namespace faultra::testing {

// An image the test wrote, loaded by the system's own loader (without
// running anything in it): the runtime then sees it exactly as a crash would
// find it in memory. Unloaded at the end.
class LoadedLibrary {
public:
    LoadedLibrary(const TestFolder& folder, const std::string& name, const PeImageWriter& image);
    // A library file that is already there.
    explicit LoadedLibrary(const std::string& path);
    ~LoadedLibrary() { unload(); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    HMODULE handle() const { return handle_; }
    uint32_t instance() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle_)); }
    // The address `offset` bytes into the first code section.
    uint32_t code(uint32_t offset) const { return instance() + 0x1000 + offset; }
    const std::string& path() const { return path_; }
    void unload();

private:
    std::string path_;
    HMODULE handle_ = nullptr;
};

}  // namespace faultra::testing
