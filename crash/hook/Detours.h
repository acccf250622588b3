#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace faultra {

// A routine whose first bytes were replaced by a jump to its replacement; the
// displaced instructions live on in the trampoline.
struct DetourRecord {
    uint8_t* routine;
    uint8_t* trampoline;
    size_t trampolineSize;
    std::vector<uint8_t> savedBytes;
};

class DetourList {
public:
    DetourList();
    ~DetourList();
    DetourList(const DetourList&) = delete;
    DetourList& operator=(const DetourList&) = delete;

    // Redirects `routine` to `replacement`; returns the trampoline, through
    // which the replacement still reaches the original. A routine detoured
    // before gets its existing trampoline back.
    void* detour(void* routine, void* replacement, const std::string& nameForMessages);

    // Detours the export `exportName` of the loaded `moduleName` when no
    // address is given. Without a replacement only the address is returned.
    void* detourByExport(void* address, const char* moduleName, const char* exportName, void* replacement);

    // Detours a well-known routine of the module data ("SymbolID = n" in
    // messages); null when the module data do not have it.
    void* detourWellKnown(uint8_t routineId, void* replacement);

    // Writes the saved bytes back; `routineOrTrampoline` names the detour.
    bool undo(void* routineOrTrampoline);
    // Undoes every detour, the last recorded first.
    void undoAll();

    const std::vector<DetourRecord>& records() const { return records_; }

private:
    HANDLE codeHeap_;
    std::vector<DetourRecord> records_;
};

// Follows an import thunk ("jmp [pointer]") to the routine it reaches.
void* ThroughImportThunk(void* address);

}  // namespace faultra
