/*
 * Reads a module's file name, trimmed file description and version; a lookup that fails or fills
 * the whole MAX_PATH buffer gives all three texts empty.
 */
#include "crash/capture/handling/ModuleTexts.h"

#include "base/PathPieces.h"
#include "base/PlainText.h"
#include "crash/debuginfo/modules/FileFacts.h"

namespace faultra {

ModuleTexts TextsOfModule(HMODULE module) {
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    if (length == 0 || length >= sizeof path) return {};
    const ModuleFileFacts facts = ReadModuleFileFacts(path);
    return {base::FileNameOf(path), base::Trimmed(facts.description), facts.version};
}

}  // namespace faultra
