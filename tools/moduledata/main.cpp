// Writes the module data of a linked image:
//   faultra-moduledata [--leaks-of-main-program] IMAGE OPTIONS-FILE OUTPUT [PASSWORD]
// OUTPUT receives the "QXDATA" block, for a resource script of the second
// link. The build time is SOURCE_DATE_EPOCH when set, else now. A library
// built with --leaks-of-main-program takes its leak settings from the main
// program's module data.
//   faultra-moduledata --same-code FIRST-LINK SECOND-LINK
// fails unless both images have the same code at the same place, which the
// line table of the first link relies on.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>

#include "crash/config/FileAccess.h"
#include "tools/moduledata/ModuleDataBuilder.h"

namespace {

int WriteModuleData(int argc, char** argv, bool leaksOfMainProgram) {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    const int64_t buildTime = epoch ? std::atoll(epoch) : static_cast<int64_t>(std::time(nullptr));
    const std::string data =
        moduledata::BuildModuleData(moduledata::ReadImageDebugInfo(argv[1]), faultra::ReadWholeFile(argv[2]),
                                    argc == 5 ? argv[4] : "", moduledata::BuildStampOf(buildTime), leaksOfMainProgram);
    faultra::WriteWholeFile(argv[3], data);
    return 0;
}

int CompareCode(const char* first, const char* second) {
    const auto a = moduledata::ReadImageDebugInfo(first);
    const auto b = moduledata::ReadImageDebugInfo(second);
    if (a.imageBase == b.imageBase && a.codeStart == b.codeStart && a.code == b.code) return 0;
    std::cerr << "faultra-moduledata: the code of " << second << " moved or changed after " << first << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 4 && std::strcmp(argv[1], "--same-code") == 0) return CompareCode(argv[2], argv[3]);
        const bool leaksOfMainProgram = argc > 1 && std::strcmp(argv[1], "--leaks-of-main-program") == 0;
        if (leaksOfMainProgram) {
            --argc;
            ++argv;
        }
        if (argc == 4 || argc == 5) return WriteModuleData(argc, argv, leaksOfMainProgram);
    } catch (const std::exception& error) {
        std::cerr << "faultra-moduledata: " << error.what() << "\n";
        return 1;
    }
    std::cerr << "usage: faultra-moduledata [--leaks-of-main-program] IMAGE OPTIONS-FILE OUTPUT [PASSWORD]\n"
                 "       faultra-moduledata --same-code FIRST-LINK SECOND-LINK\n";
    return 2;
}
