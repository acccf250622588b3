/*
 * Adds the parts of each module's options that only the host module's copy acts on. Changes to
 * handling or freeze detection start or stop the watchdog through a registered callback, and
 * Publish copies the options into a named shared block that Refresh, in any module of the process,
 * reads back. The block holds a 4-byte length, then a marker byte and the saved options, and
 * Refresh reads the length through a small view before it maps the whole block.
 * CurrentFaultraLogOptions hands out the instance registered by ActivateModuleOptions and throws
 * when there is none.
 */
#include "crash/config/ModuleOptionsEx.h"

#include <cstdio>
#include <cstring>

namespace faultra {

RTL_DEFINE_CLASS_INFO(EAssertionFailed, rtl::Exception);

namespace {

// Null until SetFreezeWatchdogSwitch is called; SwitchWatchdog does nothing while it is null.
FreezeWatchdogSwitch watchdogSwitch = nullptr;
// Set by ActivateModuleOptions; while it is null, CurrentFaultraLogOptions throws.
TFaultraModuleOptionsEx* activeOptions = nullptr;

// One view of a named block, released however the reading ends.
struct MappedView {
    void* bytes;
    ~MappedView() {
        if (bytes) UnmapViewOfFile(bytes);
    }
};

}  // namespace

void SetFreezeWatchdogSwitch(FreezeWatchdogSwitch newSwitch) { watchdogSwitch = newSwitch; }

TFaultraModuleOptionsEx::~TFaultraModuleOptionsEx() {
    if (sharedCopy_) CloseHandle(sharedCopy_);
}

void TFaultraModuleOptionsEx::SwitchWatchdog() {
    // The watchdog runs only while both switches are on: turning detection on while handling is
    // off still passes false.
    if (watchdogSwitch) watchdogSwitch(HandlingEnabled() && FreezeDetection());
}

void TFaultraModuleOptionsEx::SetHandlingEnabled(bool value) {
    if (!OfHostModule()) return TFaultraModuleOptions::SetHandlingEnabled(value);
    // An unchanged value returns before Changed, so repeating a setting neither switches the
    // watchdog nor reports a change.
    if (value == HandlingEnabled()) return;
    StoreHandlingEnabled(value);
    SwitchWatchdog();
    Changed();
}

void TFaultraModuleOptionsEx::SetFreezeDetection(bool value) {
    if (!OfHostModule()) return TFaultraModuleOptions::SetFreezeDetection(value);
    if (value == FreezeDetection()) return;
    StoreFreezeDetection(value);
    SwitchWatchdog();
    Changed();
}

void TFaultraModuleOptionsEx::LoadFromStream(ByteReader& stream) {
    // The value before loading is kept so that the watchdog is switched only when the loaded
    // options change freeze detection.
    const bool detecting = FreezeDetection();
    TFaultraModuleOptions::LoadFromStream(stream);
    if (OfHostModule() && FreezeDetection() != detecting) SwitchWatchdog();
}

// Sixteen hex digits, the process id and then the main module handle, so each process gets its own
// name; the 20-byte buffer holds them and the terminator.
std::string SharedOptionsName() {
    char name[20];
    std::snprintf(name, sizeof name, "%08lX%08lX", GetCurrentProcessId(),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr))));
    return name;
}

void TFaultraModuleOptionsEx::Publish() {
    ByteWriter stream;
    // A nonzero marker byte; Refresh ignores a block whose first stream byte is zero.
    stream.U8(1);
    SaveToStream(stream);
    const std::string& data = stream.Data();
    // The handle stays open in sharedCopy_ after Publish returns, which keeps the named block
    // alive for other modules until the next Publish or destruction.
    if (sharedCopy_) CloseHandle(sharedCopy_);
    sharedCopy_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     static_cast<DWORD>(data.size() + 4), SharedOptionsName().c_str());
    if (!sharedCopy_) return;
    MappedView view{MapViewOfFile(sharedCopy_, FILE_MAP_WRITE, 0, 0, data.size() + 4)};
    if (!view.bytes) return;
    const uint32_t size = static_cast<uint32_t>(data.size());
    std::memcpy(view.bytes, &size, 4);
    std::memcpy(static_cast<char*>(view.bytes) + 4, data.data(), data.size());
}

void TFaultraModuleOptionsEx::Refresh() {
    HANDLE block = OpenFileMappingA(FILE_MAP_READ, FALSE, SharedOptionsName().c_str());
    if (!block) return;
    struct Closer {
        HANDLE handle;
        ~Closer() { CloseHandle(handle); }
    } closer{block};
    uint32_t size = 0;
    {
        // Only the 4-byte length is mapped first, because the size of the whole view is not known
        // until it is read.
        MappedView header{MapViewOfFile(block, FILE_MAP_READ, 0, 0, 4)};
        if (!header.bytes) return;
        std::memcpy(&size, header.bytes, 4);
    }
    MappedView view{MapViewOfFile(block, FILE_MAP_READ, 0, 0, size + 4)};
    // A missing view or an empty payload leaves the options as they are.
    if (!view.bytes || size == 0) return;
    ByteReader stream(static_cast<const char*>(view.bytes) + 4, size);
    if (stream.U8() == 0) return;
    // The shared copy is always in this runtime's own format.
    struct VersionScope {
        // The previous program-wide version is restored when the scope ends, also if
        // LoadFromStream throws.
        int saved = OptionsStreamVersion();
        ~VersionScope() { SetOptionsStreamVersion(saved); }
    } scope;
    SetOptionsStreamVersion(CurrentDataVersion);
    LoadFromStream(stream);
}

void ActivateModuleOptions(TFaultraModuleOptionsEx* options) { activeOptions = options; }

TFaultraModuleOptionsEx& CurrentFaultraLogOptions() {
    if (!activeOptions) {
        char module[MAX_PATH] = "";
        HMODULE self = nullptr;
        // Finds the module containing this function from its own address, without adding a
        // reference, so that its file name can go into the message.
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&CurrentFaultraLogOptions), &self);
        GetModuleFileNameA(self, module, sizeof module);
        throw EAssertionFailed(std::string("CurrentFaultraLogOptions: Faultra must first be activated for module \"") +
                               module + "\".");
    }
    return *activeOptions;
}

}  // namespace faultra
