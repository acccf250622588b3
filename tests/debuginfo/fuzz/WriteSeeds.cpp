#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "../writers/PeImageWriter.h"
#include "../writers/SampleProgram.h"

namespace {

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// Usage: debuginfo_fuzz_seeds <corpus folder>
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <corpus folder>\n";
        return 2;
    }
    using namespace faultra::testing;
    std::string folder = argv[1];
    std::string map = SampleMapText();
    PeImageWriter image;
    image.AddSection("JCLDEBUG", SampleJdbg());
    image.AddDebugData(SampleTD32());
    Write(folder + "/sample.map", {map.begin(), map.end()});
    Write(folder + "/sample.jdbg", SampleJdbg());
    Write(folder + "/sample.tds", SampleTD32());
    Write(folder + "/sample.dll", image.Build());
    return 0;
}
