// Writes the module data of a linked image:
//   faultra-moduledata IMAGE OPTIONS-FILE OUTPUT [PASSWORD]
// OUTPUT receives the "QXDATA" block, for a resource script of the second
// link. The build time is SOURCE_DATE_EPOCH when set, else now.
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "crash/config/FileAccess.h"
#include "tools/moduledata/ModuleDataBuilder.h"

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::cerr << "usage: faultra-moduledata IMAGE OPTIONS-FILE OUTPUT [PASSWORD]\n";
        return 2;
    }
    try {
        const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
        const int64_t buildTime = epoch ? std::atoll(epoch) : static_cast<int64_t>(std::time(nullptr));
        const std::string data =
            moduledata::BuildModuleData(moduledata::ReadImageDebugInfo(argv[1]), faultra::ReadWholeFile(argv[2]),
                                        argc == 5 ? argv[4] : "", moduledata::BuildStampOf(buildTime));
        faultra::WriteWholeFile(argv[3], data);
    } catch (const std::exception& error) {
        std::cerr << "faultra-moduledata: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
