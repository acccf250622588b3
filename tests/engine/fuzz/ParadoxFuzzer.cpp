// Fuzz target for header parsing, facts and verification. The input is a
// table family in one buffer: a 16-bit length, that many bytes of .DB, and
// the rest as its .PX, so that both the data walk and the index walk meet
// hostile bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "app/engine/paradox/Finding.h"
#include "app/engine/paradox/TableFacts.h"
#include "app/engine/paradox/Verifier.h"

namespace {

std::string Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/paradox-fuzz-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    return folder;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t dbSize = size_t(data[0] | data[1] << 8);
    data += 2;
    size -= 2;
    if (dbSize > size) dbSize = size;
    const std::string table = Folder() + "/T.DB";
    Write(table, data, dbSize);
    Write(Folder() + "/T.PX", data + dbSize, size - dbSize);
    paradox::Findings findings;
    paradox::VerifyTable(table, [](paradox::Phase, unsigned) {}, findings);
    paradox::TableFacts facts;
    paradox::ReadTableFacts(table, facts);
    return 0;
}
