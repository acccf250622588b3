/*
 * Picks whose options govern an exception by trying the raising module, the calling module, then
 * the other of program and runtime module, until one yields options. ModuleOptionsSource only
 * points at options held elsewhere, the runtime's own or a module record's settings, and
 * SelectOptions fills a new object from the chosen ones that the caller owns.
 */
#include "crash/capture/handling/OptionSelection.h"

#include "base/ModuleAddress.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/config/ModuleData.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/debuginfo/modules/ModulesList.h"

namespace faultra {
namespace {

// A module's options as its module data give them: this runtime's own
// loaded ones, or those of another module's record in the module list.
class ModuleOptionsSource {
public:
    // A null module, or one without usable data or a record in the module list, leaves the options
    // null.
    explicit ModuleOptionsSource(HMODULE module) : module_(module) {
        if (!module) return;
        if (module == Runtime().thisModule) {
            options_ = RuntimeOptions();
        } else if (HasUsableData(module)) {
            const auto instance = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module));
            if (TFaultraModuleInfo* record = ProcessModules().FindModule(instance)) options_ = record->Settings.get();
        }
    }
    HMODULE module() const { return module_; }
    const TFaultraModuleOptionsEx* options() const { return options_; }

private:
    HMODULE module_;
    const TFaultraModuleOptionsEx* options_ = nullptr;
};

std::string FileNameOf(HMODULE module) {
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    // A truncated or failed lookup gives an empty name.
    return length < sizeof path ? std::string(path, length) : std::string();
}

}  // namespace

std::unique_ptr<TFaultraModuleOptionsEx> SelectOptions(const void* raiseAddress, HMODULE callingModule) {
    const HMODULE program = GetModuleHandleA(nullptr);
    const HMODULE thisModule = Runtime().thisModule;
    // When the caller is the program, the runtime's module is the last candidate; otherwise the
    // program is.
    const HMODULE otherModule = callingModule == program ? thisModule : program;
    std::unique_ptr<ModuleOptionsSource> chosen;
    for (HMODULE candidate : {base::ModuleContaining(raiseAddress), callingModule, otherModule}) {
        chosen = std::make_unique<ModuleOptionsSource>(candidate);
        if (chosen->options()) break;
    }
    // If no candidate had options, chosen is the last candidate and the copy keeps default options
    // under that module's name; the main-module rule switches only when the program itself
    // supplies options.
    if (chosen->options() && HasBit(chosen->options()->BehaviourFlags(), MainModuleRule) &&
        chosen->module() != program) {
        auto main = std::make_unique<ModuleOptionsSource>(program);
        if (main->options()) chosen = std::move(main);
    }
    auto options = std::make_unique<TFaultraModuleOptionsEx>(FileNameOf(chosen->module()));
    if (chosen->options()) options->Assign(chosen->options());
    return options;
}

}  // namespace faultra
