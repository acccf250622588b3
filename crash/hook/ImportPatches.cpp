/*
 * Rewrites entries of a loaded module's import address table so that calls to a routine reach a
 * replacement. Each patch is recorded, so restoreAll can apply the same patch with the addresses
 * swapped. The module's PE headers lead to its import descriptors. In each descriptor that names
 * the exporting module, every entry holding the procedure is rewritten through ProtectedWrite; on
 * the consumer line, an entry holding an equivalent system stub is rewritten too.
 */
#include "crash/hook/ImportPatches.h"

#include <cstdint>
#include <cstring>

#include "base/MemoryAccess.h"
#include "crash/config/OperatingSystem.h"
#include "crash/hook/HookErrors.h"
#include "crash/hook/ProtectedWrite.h"

namespace faultra {
namespace {

constexpr uintptr_t kSharedAreaStart = 0x80000000u;

// On the older consumer line an imported system routine is reached through a
// stub "push imm32; jmp rel32"; two stubs with the same pushed value are the
// same routine.
bool IsSystemStub(const void* code) {
    const auto* p = static_cast<const uint8_t*>(code);
    // Matches the bytes 68 followed by four bytes, then E9. Ten readable bytes cover both the push
    // and the jmp.
    return base::IsReadable(p, 10) && p[0] == 0x68 && p[5] == 0xE9;
}

bool SameStub(const void* a, const void* b) {
    // Only `a` is checked for the stub shape; the two stubs match when the pushed values (bytes 1
    // to 4) are equal.
    return IsSystemStub(a) && std::memcmp(static_cast<const uint8_t*>(a) + 1, static_cast<const uint8_t*>(b) + 1, 4) == 0;
}

const IMAGE_IMPORT_DESCRIPTOR* FirstImportDescriptor(HMODULE module) {
    const auto* base = reinterpret_cast<const uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // An e_lfanew of 0 leaves no NT headers to read.
    if (!base::IsReadable(dos, 64) || dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew == 0) return nullptr;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    // 248 bytes is sizeof(IMAGE_NT_HEADERS32): 4 for the signature, 20 for the file header and 224
    // for the optional header.
    if (!base::IsReadable(nt, 248) || nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    return reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
}

}  // namespace

void* ImportPatchList::patch(HMODULE module, const std::string& exportingModule, void* procedure, bool doNotRecord,
                             bool doNotFail, const std::string& nameForMessages, void* replacement) {
    if (!procedure) throw EProcNull(nameForMessages);
    const bool consumerLine = !RunningOnNtLine();
    // Outside the NT line, a module at 0x80000000 or above is refused with ESharedArea, named by
    // its file path.
    if (consumerLine && reinterpret_cast<uintptr_t>(module) >= kSharedAreaStart) {
        char name[MAX_PATH] = {};
        GetModuleFileNameA(module, name, sizeof name);
        throw ESharedArea(name);
    }
    const bool matchStubs = consumerLine && IsSystemStub(procedure);

    const IMAGE_IMPORT_DESCRIPTOR* descriptor = FirstImportDescriptor(module);
    if (!descriptor) {
        if (doNotFail) return nullptr;
        throw EHookingError(nameForMessages);
    }
    const auto* base = reinterpret_cast<uint8_t*>(module);
    void* result = nullptr;
    // The descriptor table ends at a Name of zero; an unreadable descriptor also ends the walk.
    for (; base::IsReadable(descriptor, sizeof *descriptor) && descriptor->Name != 0; ++descriptor) {
        const char* importedName = reinterpret_cast<const char*>(base + descriptor->Name);
        // lstrcmpiA compares without case, so "KERNEL32.DLL" matches "kernel32.dll".
        if (lstrcmpiA(importedName, exportingModule.c_str()) != 0) continue;
        auto* entry = reinterpret_cast<void**>(const_cast<uint8_t*>(base) + descriptor->FirstThunk);
        for (; base::IsReadable(entry, sizeof *entry) && *entry != nullptr; ++entry) {
            if (*entry != procedure && !(matchStubs && SameStub(*entry, procedure))) continue;
            // An entry whose write fails is skipped, and is neither recorded nor counted as
            // patched.
            if (!ProtectedWrite(entry, &replacement, sizeof replacement)) continue;
            // One record is kept per rewritten entry, so a module that imports the routine through
            // two entries gets two records.
            if (!doNotRecord) entries_.push_back({module, exportingModule, procedure, replacement});
            result = procedure;
        }
    }
    if (!result && !doNotFail) throw EHookingError(nameForMessages);
    return result;
}

bool ImportPatchList::patchModules(const std::vector<std::string>& moduleNames, const std::string& exportingModule,
                                   bool doNotFail, void*& procedure, void* replacement,
                                   const std::string& procedureName) {
    HMODULE exporter = GetModuleHandleA(exportingModule.c_str());
    // procedure is null when the exporter is not loaded or lacks the export. patch then throws
    // EProcNull for the first listed module that is loaded, whatever doNotFail says.
    procedure = exporter ? reinterpret_cast<void*>(GetProcAddress(exporter, procedureName.c_str())) : nullptr;
    const std::string nameForMessages = exportingModule + "." + procedureName;
    bool patched = false;
    for (const std::string& name : moduleNames) {
        if (name.empty()) continue;
        HMODULE module = GetModuleHandleA(name.c_str());
        if (!module) continue;
        if (patch(module, exportingModule, procedure, false, doNotFail, nameForMessages, replacement)) patched = true;
    }
    return patched;
}

void ImportPatchList::restoreAll() {
    for (const TSaveDLLProc& entry : entries_) {
        try {
            // The roles are swapped: the replacement is searched for and the original is written
            // back. doNotRecord keeps these writes out of entries_, and doNotFail turns a missing
            // table or a missing match into a null result. EProcNull and ESharedArea can still be
            // thrown, and they are caught below.
            patch(entry.module, entry.exportingModule, entry.replacement, true, true, entry.exportingModule,
                  entry.replaced);
        } catch (...) {
            // A module that cannot be restored any more keeps its patch.
        }
    }
    entries_.clear();
}

}  // namespace faultra
