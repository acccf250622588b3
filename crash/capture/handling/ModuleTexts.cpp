#include "crash/capture/handling/ModuleTexts.h"

#include <cstdio>
#include <vector>

#include "base/PlainText.h"

namespace faultra {

ModuleTexts TextsOfModule(HMODULE module) {
    ModuleTexts texts;
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    if (length == 0 || length >= sizeof path) return texts;
    const std::string file = path;
    texts.fileName = file.substr(file.find_last_of("\\/") + 1);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) return texts;
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path, 0, size, data.data())) return texts;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    if (VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedLength) && fixed) {
        char version[64];
        std::snprintf(version, sizeof version, "%u.%u.%u.%u", static_cast<unsigned>(HIWORD(fixed->dwFileVersionMS)),
                      static_cast<unsigned>(LOWORD(fixed->dwFileVersionMS)),
                      static_cast<unsigned>(HIWORD(fixed->dwFileVersionLS)),
                      static_cast<unsigned>(LOWORD(fixed->dwFileVersionLS)));
        texts.version = version;
    }
    struct Translation {
        WORD language;
        WORD codePage;
    }* translations = nullptr;
    UINT translationsLength = 0;
    if (VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                       &translationsLength) &&
        translationsLength >= sizeof(Translation)) {
        char key[64];
        std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\FileDescription", translations->language,
                      translations->codePage);
        char* description = nullptr;
        UINT descriptionLength = 0;
        if (VerQueryValueA(data.data(), key, reinterpret_cast<void**>(&description), &descriptionLength) && description)
            texts.description = base::Trimmed(description);
    }
    return texts;
}

std::string NameWithDescription(const ModuleTexts& texts) {
    return texts.description.empty() ? texts.fileName : texts.fileName + " - (" + texts.description + ")";
}

}  // namespace faultra
