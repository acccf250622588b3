/*
 * Reads the named exports of a loaded module directly from its in-memory PE image. It first checks
 * the NT headers, the code range and the export directory, then walks the name, ordinal and
 * function arrays. Each entry point is resolved through the loader for forwarders, or unwrapped
 * from the older Windows stub. Exports outside the code section are given a size of one byte. The
 * result is a functions list whose size measuring is bounded by the end of the code section.
 */
#include "crash/debuginfo/modules/ExportTable.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/MemoryAccess.h"
#include "crash/config/OperatingSystem.h"
#include "crash/debuginfo/foreign/LoadedModule.h"
#include "crash/debuginfo/foreign/PeImageView.h"

namespace faultra {
namespace {

// The size of the 32-bit NT headers (signature, file header and optional header), which must lie
// inside the image.
constexpr uint32_t kImageHeadersSize = 248;
// The size of an export directory entry.
constexpr uint32_t kExportDirectorySize = 40;
// Longer names are cut off at this many characters.
constexpr uint32_t kLongestName = 256;

// Stops at the terminator, at the end of the readable image, or at 256 characters, so an
// unterminated name comes back truncated rather than failing.
std::string NameAt(const ByteView& image, uint32_t address) {
    std::string name;
    uint8_t c = 0;
    while (name.size() < kLongestName && image.U8(uint64_t{address} + name.size(), c) && c != 0)
        name += static_cast<char>(c);
    return name;
}

// Windows 9x routes a library's exports through "push target; jmp stub".
uint32_t Windows9xTarget(uint32_t entry) {
    // Checks for a push of a 32-bit value (0x68) followed at byte 5 by a relative jmp (0xE9), ten
    // bytes in all. Any other code returns the entry unchanged.
    const auto* code = reinterpret_cast<const uint8_t*>(uintptr_t{entry});
    if (!base::IsReadable(code, 10) || code[0] != 0x68 || code[5] != 0xE9) return entry;
    uint32_t target;
    std::memcpy(&target, code + 1, 4);
    return target;
}

}  // namespace

TFaultraFunctionsList ReadExportTable(uint32_t instance) {
    const ByteView image = LoadedForeignModule(instance, "").image;
    const PeImageView pe(image);
    uint32_t header = 0;
    // Offset 60 holds the offset of the NT headers.
    if (!pe.Valid() || !image.U32(60, header) || !image.Has(header, kImageHeadersSize)) return {};
    const PeCodeRange code = pe.Code();
    if (!image.Has(code.base, code.size)) return {};
    const PeDataDirectory directory = pe.DataDirectory(0);
    // Data directory 0 is the export directory. If it is absent, or lies in no section, the list
    // is empty.
    if (directory.address == 0 || !pe.SectionContaining(directory.address)) return {};

    const ByteView table = image.Sub(directory.address, kExportDirectorySize);
    uint32_t characteristics = 1, functionCount = 0, nameCount = 0, functions = 0, names = 0, ordinals = 0;
    // The field offsets follow the export directory layout. A nonzero Characteristics field
    // rejects the whole table.
    if (!table.U32(0, characteristics) || characteristics != 0 || !table.U32(20, functionCount) ||
        !table.U32(24, nameCount) || !table.U32(28, functions) || !table.U32(32, names) || !table.U32(36, ordinals))
        return {};

    const uint32_t codeStart = instance + code.base, codeEnd = codeStart + code.size;
    std::vector<TFaultraFunctionInfo> exports;
    // Only named exports are walked, each name paired by index with its ordinal. Exports that have
    // only an ordinal are skipped.
    const uint32_t count = std::min(functionCount, nameCount);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameAddress = 0, functionAddress = 0;
        uint16_t ordinal = 0;
        // The ordinal indexes the function array. An entry is skipped when its ordinal is out of
        // range or any slot cannot be read. The 64-bit sums keep large offsets from wrapping.
        if (!image.U32(uint64_t{names} + 4 * i, nameAddress) || !image.U16(uint64_t{ordinals} + 2 * i, ordinal) ||
            ordinal >= functionCount || !image.U32(uint64_t{functions} + 4 * ordinal, functionAddress))
            continue;
        TFaultraFunctionInfo function{NameAt(image, nameAddress), instance + functionAddress, 0};
        // Unsigned subtraction: true only inside the export directory, where a forwarder string
        // lives. Example: directory 0x5000 of size 0x200 and address 0x5100 give 0x100, a
        // forwarder; 0x4F00 wraps to a huge value.
        if (functionAddress - directory.address < directory.size) {
            // A forwarder names a routine of another module.
            const auto target =
                GetProcAddress(reinterpret_cast<HMODULE>(uintptr_t{instance}), function.ExportName.c_str());
            if (!target) continue;
            function.EntryPoint = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target));
        } else if (!RunningOnNtLine()) {
            function.EntryPoint = Windows9xTarget(function.EntryPoint);
        }
        // A preset size of 1 keeps find from measuring these exports. Exports in the code keep 0
        // until their first look-up.
        if (function.EntryPoint < codeStart || function.EntryPoint >= codeEnd) function.CodeSize = 1;
        exports.push_back(std::move(function));
    }
    return TFaultraFunctionsList(std::move(exports), codeEnd);
}

}  // namespace faultra
