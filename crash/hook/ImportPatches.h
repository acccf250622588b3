#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace faultra {

// One rewritten entry of a module's table of imported addresses, kept so
// that shut-down can put the original address back.
struct TSaveDLLProc {
    HMODULE module;
    std::string exportingModule;
    void* replaced;
    void* replacement;
};

// The restore list of import patches, in patching order.
class ImportPatchList {
public:
    // Rewrites every import of `procedure` from `exportingModule` in `module`
    // by `replacement`. Returns `procedure` when at least one entry was
    // patched, else null (or EHookingError unless `doNotFail`).
    void* patch(HMODULE module, const std::string& exportingModule, void* procedure, bool doNotRecord,
                bool doNotFail, const std::string& nameForMessages, void* replacement);

    // Looks `procedureName` up in the loaded `exportingModule` and patches it
    // in each listed module that is loaded; empty names are skipped. `procedure` always receives the
    // procedure's address, through which the replacement reaches it.
    bool patchModules(const std::vector<std::string>& moduleNames, const std::string& exportingModule,
                      bool doNotFail, void*& procedure, void* replacement, const std::string& procedureName);

    // Puts every recorded entry back, never failing, and forgets them.
    void restoreAll();

    const std::vector<TSaveDLLProc>& entries() const { return entries_; }

private:
    std::vector<TSaveDLLProc> entries_;
};

}  // namespace faultra
