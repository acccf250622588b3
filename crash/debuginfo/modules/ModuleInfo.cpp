/*
 * Builds the runtime's record of a loaded module at one of two depths. A light record holds the
 * path, the file facts and the settings. A full record also reads the exports (not for the main
 * program), the module kind and the module data with its line table, and opens a foreign debug
 * source when there is no module data. OpenForeignDebug keeps the first source it opens for later
 * calls.
 */
#include "crash/debuginfo/modules/ModuleInfo.h"

#include <windows.h>

#include "crash/config/ModuleData.h"
#include "crash/debuginfo/foreign/LoadedModule.h"
#include "crash/debuginfo/foreign/OpenForeignSource.h"
#include "crash/debuginfo/modules/ExportTable.h"
#include "crash/debuginfo/modules/FileFacts.h"
#include "crash/debuginfo/modules/ModuleIdentity.h"
#include "crash/debuginfo/modules/ModuleKind.h"

namespace faultra {
namespace {

// GetModuleHandleA(nullptr) gives the main program's instance.
bool IsMainProgram(uint32_t instance) {
    return instance == static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
}

// Needs Settings, which CreateModuleInfo makes before calling this.
void ReadModuleData(TFaultraModuleInfo& module) {
    ModuleDataTarget data{*module.Settings};
    if (!LoadModuleData(reinterpret_cast<HMODULE>(uintptr_t{module.Instance}), data)) {
        // Without module data there is no line table, so the foreign source becomes the next
        // resolver.
        OpenForeignDebug(module);
        return;
    }
    module.DataVersion = static_cast<uint16_t>(data.DataVersion);
    module.BuildStamp = data.BuildStamp;
    module.LineTable = std::move(data.LineTable);
    module.DataPassword = std::move(data.DataPassword);
    module.PasswordOk = data.PasswordOk;
    // What another module's runtime changed at run time wins over its stored options.
    if (module.Instance != RuntimeHostModule()) module.Settings->Refresh();
}

}  // namespace

// Holds no file facts, settings, exports or module data.
std::unique_ptr<TFaultraModuleInfo> BareModuleInfo(uint32_t instance) {
    auto module = std::make_unique<TFaultraModuleInfo>();
    module->Instance = instance;
    module->FilePath = ModuleFilePath(instance);
    return module;
}

std::unique_ptr<TFaultraModuleInfo> CreateModuleInfo(uint32_t instance, ModuleDetail detail) {
    auto module = BareModuleInfo(instance);
    // An empty path means no module is loaded at the instance.
    if (module->FilePath.empty()) return nullptr;
    const ModuleFileFacts facts = ReadModuleFileFacts(module->FilePath);
    module->FileDescription = facts.description;
    module->FileVersion = facts.version;
    module->FileSize = facts.size;
    module->FileTime = facts.writeTime;
    module->Settings = std::make_unique<TFaultraModuleOptionsEx>(module->FilePath);
    // Light records stop here. The module list rebuilds them in full when a look-up needs one.
    if (detail == ModuleDetail::Light) {
        module->light = true;
        return module;
    }
    if (!IsMainProgram(instance)) module->Exports = ReadExportTable(instance);
    module->ModuleKind = ModuleKindOf(instance);
    ReadModuleData(*module);
    return module;
}

bool OpenForeignDebug(TFaultraModuleInfo& module) {
    // A failed open leaves the field null, so a later call tries again.
    if (!module.ForeignDebug) module.ForeignDebug = OpenForeignSource(LoadedForeignModule(module.Instance, module.FilePath));
    return module.ForeignDebug != nullptr;
}

}  // namespace faultra
