// Fuzz target for header parsing, facts, verification and rebuild. The input
// is a table family in one buffer: a 16-bit length, that many bytes of .DB,
// and the rest as its .PX, so that both the data walk and the index walk meet
// hostile bytes. A rebuild may write only the family, its backup, its two
// side tables and its log; anything else left in the folders aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/paradox/Finding.h"
#include "engine/paradox/FolderContents.h"
#include "engine/paradox/Rebuild.h"
#include "engine/paradox/TableFacts.h"
#include "engine/paradox/Verifier.h"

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

// Removes every file of a folder, aborting on one not in `allowed`.
void CheckAndEmpty(const std::string& folder, const std::set<std::string>& allowed) {
    for (const std::string& name : engine::paradox::ListFolder(folder)) {
        if (!allowed.count(name)) {
            std::fprintf(stderr, "unexpected file written: %s/%s\n", folder.c_str(), name.c_str());
            std::abort();
        }
        unlink((folder + "/" + name).c_str());
    }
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
    engine::paradox::Findings findings;
    engine::paradox::VerifyTable(table, [](engine::paradox::Phase, unsigned) {}, findings);
    engine::paradox::TableFacts facts;
    engine::paradox::ReadTableFacts(table, facts);

    static const std::string out = [] {
        const std::string path = Folder() + "/out";
        mkdir(path.c_str(), 0700);
        return path;
    }();
    engine::paradox::RebuildCounts counts;
    engine::paradox::RebuildTable(table, {out + "/B.DB", out + "/K.DB", out + "/P.DB", out + "/R.DB"}, nullptr, counts);
    CheckAndEmpty(out, {"B.DB", "B.PX", "K.DB", "P.DB", "R.DB"});
    CheckAndEmpty(Folder(), {"T.DB", "T.PX", "out"});
    return 0;
}
