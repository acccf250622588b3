// mendora-demo ROOT [WINDOWS-ROOT]: writes the pharmacy's demo tables for the
// aliases ORVENTA, ORVDADOS and ORVINTER below ROOT, the server database's
// schema and the alias configuration that names ROOT as the program sees it
// (default C:\ORVENTA, as at the pharmacy); always the same bytes.
#include <cstdio>
#include <exception>

#include "tools/demo/AliasFile.h"
#include "tools/demo/DemoWriter.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s ROOT [WINDOWS-ROOT]\n", argv[0]);
        return 2;
    }
    try {
        for (const demo::WrittenTable& written : demo::WriteDemo(argv[1], argc == 3 ? argv[2] : demo::kPharmacyRoot))
            std::printf("%-9s %-18s %5u records  verify level %d\n", written.table.alias.c_str(),
                        written.table.fileName.c_str(), written.records, written.table.verifyLevel);
        std::printf("server schema: %s/%s\naliases: %s/%s\n", argv[1], demo::kSchemaFile, argv[1], demo::kAliasFile);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mendora-demo: %s\n", error.what());
        return 1;
    }
    return 0;
}
