#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "crash/config/LineTable.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/debuginfo/foreign/DebugInfoSource.h"
#include "crash/debuginfo/modules/FunctionsList.h"

namespace faultra {

// One loaded module as the runtime knows it.
struct TFaultraModuleInfo {
    uint32_t Instance = 0;
    std::string FilePath;
    std::string FileDescription;
    std::string FileVersion;
    uint32_t FileSize = 0;
    TFaultraFunctionsList Exports;
    uint8_t ModuleKind = 0;  // see ModuleKindValue
    uint16_t DataVersion = CurrentDataVersion;
    std::array<uint8_t, 8> BuildStamp{};  // a date-time value; zero without module data
    std::unique_ptr<TFaultraModuleOptionsEx> Settings;
    std::optional<std::string> LineTable;  // the debug part of the module data
    std::unique_ptr<TQXDebugInfoSource> ForeignDebug;
    double FileTime = 0;  // see FileWriteTime
    std::string DataPassword;
    bool PasswordOk = true;

    // Made by a refresh of the list, without exports, kind or module data:
    // completed (made again) when a look-up needs it.
    bool light = false;
    // Where the line table's units lie, made at the first look-up.
    std::unique_ptr<LineTableIndex> lineTableIndex;

    LineTableKeys lineTableKeys() const { return {DataVersion, DataPassword, PasswordOk}; }
};

enum class ModuleDetail { Full, Light };

// The record of the module loaded at `instance`, or null when the instance
// is not a module's. In full, its exports (not for the main program), kind and
// module data are read; without module data a foreign debug source is opened.
std::unique_ptr<TFaultraModuleInfo> CreateModuleInfo(uint32_t instance, ModuleDetail detail);

// Opens the first foreign debug source with data (MAP file, TD32, binary
// format) unless the module has one already; false when there is none.
bool OpenForeignDebug(TFaultraModuleInfo& module);

// A record that holds only the instance and file path, for frames that are
// not resolved.
std::unique_ptr<TFaultraModuleInfo> BareModuleInfo(uint32_t instance);

}  // namespace faultra
