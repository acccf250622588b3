/*
 * Classifies a loaded module from its in-memory PE headers as a program, a library or a run-time
 * package. It looks up two resources to tell a package from a plain library.
 */
#include "crash/debuginfo/modules/ModuleKind.h"

#include <windows.h>

#include "base/MemoryAccess.h"
#include "crash/debuginfo/foreign/PeImageView.h"

namespace faultra {

namespace {
// Only the first page is read for headers, capped at what is readable.
constexpr size_t kHeaderPage = 4096;
// The DLL flag in the file header characteristics.
constexpr uint16_t kLibraryImage = 0x2000;
}  // namespace

uint8_t ModuleKindOf(uint32_t instance) {
    const auto* start = reinterpret_cast<const uint8_t*>(uintptr_t{instance});
    if (!start) return kModuleNotAnalysed;
    const PeImageView headers(ByteView{start, base::ReadableBytes(start, kHeaderPage)});
    if (!headers.Valid()) return kModuleNotAnalysed;
    if (!(headers.Characteristics() & kLibraryImage)) return kModuleProgram;
    // The resources of the loaded image are those of its file.
    const auto module = reinterpret_cast<HMODULE>(uintptr_t{instance});
    // Both resources must be present with type 10 (RCDATA).
    return FindResourceA(module, "PACKAGEINFO", MAKEINTRESOURCEA(10)) &&
                   FindResourceA(module, "PACKAGEOPTIONS", MAKEINTRESOURCEA(10))
               ? kModuleRuntimePackage
               : kModuleLibrary;
}

}  // namespace faultra
