// A library that carries its own copy of the runtime, as a plug-in of the
// program would: it sees the program's options only through the shared copy.
#include <windows.h>

#include "crash/config/ModuleOptionsEx.h"

extern "C" __declspec(dllexport) int RefreshedDialogKind() {
    char path[MAX_PATH] = "";
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&RefreshedDialogKind), &self);
    GetModuleFileNameA(self, path, sizeof path);
    faultra::TFaultraModuleOptionsEx options(path);
    options.Refresh();
    return options.DialogKind() * 1000 + options.Filters().Count() * 100 + (options.RawText(3) == "Erro" ? 1 : 0);
}
