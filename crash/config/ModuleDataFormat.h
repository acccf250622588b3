#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "crash/config/ByteStream.h"
#include "crash/config/ModuleOptions.h"

namespace faultra {

constexpr uint32_t DataMagic = 0x100FAB10;
constexpr uint32_t DataMagicOld = 0x000FAB10;
inline bool IsDataMagic(uint32_t value) { return value == DataMagic || value == DataMagicOld; }

// Versions 6000 to 6002 were once written as 600 to 602.
int NormalizedDataVersion(int stored);

// What reading a module's data fills in.
struct ModuleDataTarget {
    explicit ModuleDataTarget(TFaultraModuleOptions& settings) : Settings(settings) {}

    TFaultraModuleOptions& Settings;
    int DataVersion = CurrentDataVersion;
    std::array<uint8_t, 8> BuildStamp{};
    std::optional<std::string> LineTable;
    std::string DataPassword;
    bool PasswordOk = true;

    // Back to what a module without data has, options aside.
    void ForgetData() {
        DataVersion = CurrentDataVersion;
        BuildStamp = {};
        LineTable.reset();
        DataPassword.clear();
        PasswordOk = true;
    }
};

// Asks for the debug-data password; an empty function means nobody to ask.
using PasswordQuestion = std::function<std::string()>;

// Reads the "QXDATA" resource. `busy` (the runtime inside its own guarded
// work) skips the password question and the debug data. Raises EReadError
// for data it cannot use.
void ReadResourceBlock(ByteReader data, ModuleDataTarget& target, bool busy, const PasswordQuestion& askModule,
                       const PasswordQuestion& askProcess);

// Reads a block appended to the module file (the bytes before its length).
void ReadAppendedBlock(ByteReader block, ModuleDataTarget& target, bool busy);

// The routine table entry with `id`: start offset from the module base.
std::optional<uint32_t> FindRoutineEntry(ByteReader data, uint8_t id);

// One zlib stream, whole; EReadError when damaged.
std::string Inflate(const uint8_t* data, size_t size);
std::string Deflate(const std::string& data);

// Everything the writer of the resource needs.
struct RoutineEntry {
    uint8_t id;
    uint32_t start;
    uint32_t length;
};
struct ModuleDataContents {
    std::array<uint8_t, 8> BuildStamp{};
    uint8_t LeakFlags = 0;
    uint8_t EarlyLeakByte = 0;
    std::vector<RoutineEntry> Routines;
    std::string OptionsStream;
    std::array<uint8_t, 4> PasswordCheck{};
    std::string DebugData;
};
std::string WriteResourceBlock(const ModuleDataContents& contents);

}  // namespace faultra
