/*
 * Writes seed files for the fuzzer into the folder named by the single argument. The folder gets a
 * sample map text, a JCLDEBUG blob, a TD32 blob, and a PE image that carries the same two blobs. A
 * reader can therefore start either from the bare bytes or from inside a module.
 */
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "../writers/PeImageWriter.h"
#include "../writers/SampleProgram.h"
#include "tests/support/Files.h"

// Usage: debuginfo_fuzz_seeds <corpus folder>
int main(int argc, char** argv) {
    // Any other argument count prints the usage and exits with 2, without writing anything.
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <corpus folder>\n";
        return 2;
    }
    using namespace testsupport;
    std::string folder = argv[1];
    std::string map = SampleMapText();
    PeImageWriter image;
    // The JCLDEBUG bytes go in as a named section and the TD32 bytes as debug data, so the built
    // image holds both formats at once.
    image.AddSection("JCLDEBUG", SampleJdbg());
    image.AddDebugData(SampleTD32());
    WriteText(folder + "/sample.map", map);
    WriteBytes(folder + "/sample.jdbg", SampleJdbg());
    WriteBytes(folder + "/sample.tds", SampleTD32());
    WriteBytes(folder + "/sample.dll", image.Build());
    return 0;
}
