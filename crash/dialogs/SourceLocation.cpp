/*
 * Builds a fixed 376-byte record that places a call-stack row in the source, and writes it to a
 * mailslot named after the development environment's process id. SourceLocationOf writes text
 * fields at offsets 90, 180 and 270, two 32-bit integers at 360 and 364, and an 8-byte module
 * build stamp at 368. SendSourceLocation finds the environment by going from this process to its
 * parent and checking that the parent owns a window of class "TAppBuilder".
 */
#include "crash/dialogs/SourceLocation.h"

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "crash/debuginfo/modules/ModulesList.h"

namespace faultra {
namespace {

// Width of each text field. PutText copies at most 89 bytes, so the field's last byte keeps the
// zero from the record's value-initialisation and ends the string.
constexpr size_t kTextSize = 90;

void PutText(SourceLocationRecord& record, size_t at, const std::string& text) {
    std::memcpy(record.data() + at, text.data(), std::min(text.size(), kTextSize - 1));
}

void PutInt(SourceLocationRecord& record, size_t at, int32_t value) { std::memcpy(record.data() + at, &value, 4); }

// Parses the digits that start at `from`, or returns 0 when there are none; for example, "123[4]"
// read from 0 gives 123.
int32_t LeadingNumber(const std::string& text, size_t from) {
    size_t end = from;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return end == from ? 0 : static_cast<int32_t>(std::strtol(text.substr(from, end - from).c_str(), nullptr, 10));
}

// The offset between the brackets of "line[offset]"; -1 when they do not
// hold one.
int32_t OffsetInLine(const std::string& cell) {
    const size_t open = cell.find('[');
    if (open == std::string::npos) return -1;
    size_t end = open + 1;
    while (end < cell.size() && cell[end] >= '0' && cell[end] <= '9') ++end;
    // For example, "57[12]" gives 12, while "57[]", "57[12" and "57" each give -1.
    if (end == open + 1 || end >= cell.size() || cell[end] != ']') return -1;
    return LeadingNumber(cell, open + 1);
}

// Reads the whole process snapshot looking for this process's own entry. Returns 0 when the
// snapshot cannot be taken or no entry matches.
DWORD ParentProcessId() {
    DWORD parent = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return parent;
}

struct BuilderSearch {
    DWORD pid;
    bool found;
};

// EnumWindows callback that returns FALSE to stop the enumeration at the first window of that
// class owned by the searched process.
BOOL CALLBACK FindBuilderWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<BuilderSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    if (pid != search->pid || std::strcmp(name, "TAppBuilder") != 0) return TRUE;
    search->found = true;
    return FALSE;
}

// The development environment's process when it started this one, else 0.
DWORD EnvironmentProcessId() {
    BuilderSearch search{ParentProcessId(), false};
    if (search.pid == 0) return 0;
    EnumWindows(FindBuilderWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return 0;
    // Allows the environment's process to bring its own window to the front once it receives the
    // record.
    AllowSetForegroundWindow(search.pid);
    return search.pid;
}

}  // namespace

SourceLocationRecord SourceLocationOf(const std::string& address, const std::string& unit, const std::string& className,
                                      const std::string& procedure, const std::string& lineCell) {
    SourceLocationRecord record{};
    PutText(record, 90, unit);
    PutText(record, 180, className);
    PutText(record, 270, procedure);
    PutInt(record, 360, LeadingNumber(lineCell, 0));
    PutInt(record, 364, OffsetInLine(lineCell));
    // An address that is not hex parses as 0. When no module contains the address, the stamp bytes
    // stay zero.
    const uintptr_t code = std::strtoul(address.c_str(), nullptr, 16);
    if (const TFaultraModuleInfo* module = ProcessModules().moduleOf(code))
        std::memcpy(record.data() + 368, module->BuildStamp.data(), 8);
    return record;
}

void SendSourceLocation(const SourceLocationRecord& record) {
    // The slot name ends in the environment's process id, and in 0 when no environment was found.
    const std::string name = "\\\\.\\mailslot\\FaultraLog" + std::to_string(EnvironmentProcessId());
    HANDLE slot = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // OPEN_EXISTING fails unless the environment has created the slot, and the record is then
    // dropped without any report.
    if (slot == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(slot, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(slot);
}

}  // namespace faultra
