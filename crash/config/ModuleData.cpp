/*
 * Finds and reads the data a module carries, either in a "QXDATA" resource or as a block appended
 * to its file, whose last eight bytes hold the block's length and a magic value. LoadModuleData
 * prefers the resource and asks for the debug-data password through the module's own exported
 * entry points, then, for modules other than the main program, through the process-wide question
 * set by SetProcessPasswordQuestion. A process-wide busy flag goes to the readers so that data
 * read during the runtime's own work skips the password and the debug data. The version and
 * usability checks read the data again on each call.
 */
#include "crash/config/ModuleData.h"

#include <atomic>

#include "base/ExportedProcedure.h"
#include "crash/config/EventEntryPoints.h"
#include "crash/config/FileAccess.h"

namespace faultra {
namespace {

// Read and written only through InternalOperationBusy and SetInternalOperationBusy.
std::atomic<bool> busyFlag{false};
PasswordQuestion processQuestion;

std::string ModulePath(HMODULE module) {
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    // A length equal to the buffer size means the path was cut off, and 0 means failure; both give
    // an empty path.
    return std::string(path, length < sizeof path ? length : 0);
}

}  // namespace

std::optional<ByteReader> DataResourceBytes(HMODULE module) {
    HRSRC resource = FindResourceA(module, "QXDATA", MAKEINTRESOURCEA(10));
    if (!resource) return std::nullopt;
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return std::nullopt;
    // The reader is bounded by the resource's size as reported by SizeofResource.
    return ByteReader(bytes, SizeofResource(module, resource));
}

namespace {

uint32_t LittleEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // Builds the value from byte at+3 down to byte at, so bytes 01 02 03 04 give 0x04030201.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// The appended block of the module's file: the bytes before its length and
// the closing magic. Only the file's end is read (this runs for every module
// of the process); a stored length that does not fit the file is no block.
std::optional<std::string> AppendedBlock(HMODULE module) {
    try {
        const FileReader file(ModulePath(module));
        const uint64_t size = file.size();
        if (size < 8) return std::nullopt;
        const std::string tail = file.read(size - 8, 8);
        if (tail.size() != 8 || !IsDataMagic(LittleEndian32(tail, 4))) return std::nullopt;
        const uint32_t length = LittleEndian32(tail, 0);
        // Compared with size - 8 so that the block cannot start before the file's first byte; a
        // 100-byte file allows at most 92 block bytes.
        if (length > size - 8) return std::nullopt;
        std::string block = file.read(size - 8 - length, length);
        // A read that returns fewer bytes than the stored length also counts as no block.
        if (block.size() != length) return std::nullopt;
        return block;
    } catch (const rtl::Exception&) {
        return std::nullopt;
    }
}

std::string AnswerOf(const uint8_t shortString[256]) {
    // Byte 0 holds the length, so at most 255 bytes follow it.
    return std::string(reinterpret_cast<const char*>(shortString + 1), shortString[0]);
}

// A program's image that is not this process's program is only mapped here:
// its code cannot run.
bool CodeCanRun(HMODULE module) {
    const auto* base = reinterpret_cast<const uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    // Only the process's own program image and images flagged as DLLs count as runnable; the
    // headers are read in their 32-bit layout.
    return module == GetModuleHandleA(nullptr) || (nt->FileHeader.Characteristics & IMAGE_FILE_DLL);
}

std::string AskModule(HMODULE module) {
    // Zeroed so that a module without either entry point, or one that writes nothing, gives an
    // empty answer through a length byte of 0.
    uint8_t buffer[256] = {};
    if (!CodeCanRun(module)) return {};
    // The extended entry point is tried first and also gets the current exception record, or an
    // empty record when none exists; 255 is the most the length byte can count, and with that byte
    // it fills the 256-byte buffer.
    if (auto ex = base::ExportedProcedure<PasswordRequestEventEx>(module, kPasswordRequestExEntry)) {
        // The exception being handled, once its report is being made.
        const TFaultraExceptionRecord* current = CurrentExceptionRecord();
        ex(current ? *current : TFaultraExceptionRecord{}, buffer, 255);
    } else if (auto plain = base::ExportedProcedure<PasswordRequestEvent>(module, kPasswordRequestEntry)) {
        plain(buffer, 255);
    }
    return AnswerOf(buffer);
}

}  // namespace

bool InternalOperationBusy() { return busyFlag; }
void SetInternalOperationBusy(bool busy) { busyFlag = busy; }
void SetProcessPasswordQuestion(PasswordQuestion question) { processQuestion = std::move(question); }

bool HasDataResource(HMODULE module) {
    try {
        auto bytes = DataResourceBytes(module);
        // The resource counts only if its first four bytes are one of the data magics; a resource
        // too short to read raises EReadError, which means no resource.
        return bytes && IsDataMagic(bytes->U32());
    } catch (const EReadError&) {
        return false;
    }
}

bool HasAppendedData(HMODULE module) { return AppendedBlock(module).has_value(); }

int StoredDataVersion(HMODULE module) {
    try {
        if (HasDataResource(module)) {
            auto bytes = DataResourceBytes(module);
            // Skips the magic, which HasDataResource has just checked, to reach the version.
            bytes->U32();
            return NormalizedDataVersion(bytes->U16());
        }
        // An appended block starts directly with its version, with no magic before it.
        if (auto block = AppendedBlock(module)) return NormalizedDataVersion(ByteReader(*block).U16());
    } catch (const EReadError&) {
    }
    return 0;
}

bool HasUsableData(HMODULE module) {
    // Usable means present and not older than CurrentDataVersion; each of the calls reads the data
    // again.
    return (HasDataResource(module) || HasAppendedData(module)) && StoredDataVersion(module) >= CurrentDataVersion;
}

bool LoadModuleData(HMODULE module, ModuleDataTarget& target) {
    const bool mainModule = module == GetModuleHandleA(nullptr);
    try {
        if (HasDataResource(module)) {
            const PasswordQuestion askModule = [module] { return AskModule(module); };
            // The main program gets no process question, so only its own entry points are asked;
            // other modules fall back to the process's handlers.
            ReadResourceBlock(*DataResourceBytes(module), target, InternalOperationBusy(), askModule,
                              mainModule ? PasswordQuestion() : processQuestion);
        } else if (auto block = AppendedBlock(module)) {
            ReadAppendedBlock(ByteReader(*block), target, InternalOperationBusy());
        } else {
            return false;
        }
    } catch (const rtl::Exception&) {
        // On any failure the target is reset, so a partly read module ends with default options
        // and no debug data.
        target.Settings.SetDefaults();
        target.ForgetData();
        return false;
    }
    return true;
}

void* FindWellKnownRoutine(uint8_t id) {
    HMODULE main = GetModuleHandleA(nullptr);
    try {
        auto bytes = DataResourceBytes(main);
        if (!bytes) return nullptr;
        // The entry's start is an offset from the module base, turned into an address inside the
        // main module.
        if (auto start = FindRoutineEntry(*bytes, id)) return reinterpret_cast<char*>(main) + *start;
    } catch (const EReadError&) {
    }
    return nullptr;
}

}  // namespace faultra
