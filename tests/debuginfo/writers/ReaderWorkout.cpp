/*
 * Feeds the same bytes to each foreign reader as MAP text, binary data, a TD32 block and a loaded
 * image. It then asks every reader for unit, routine, line and source file at a small set of
 * offsets. The answers are ignored; only faults matter.
 */
#include "ReaderWorkout.h"

#include <string_view>
#include <vector>

#include "crash/debuginfo/foreign/BinDebugScanner.h"
#include "crash/debuginfo/foreign/MapScanner.h"
#include "crash/debuginfo/foreign/OpenForeignSource.h"
#include "crash/debuginfo/foreign/TD32Image.h"
#include "crash/debuginfo/foreign/TD32InfoScanner.h"

namespace testsupport {

namespace {

void Ask(const faultra::ForeignDebugReader& reader, const uint8_t* data, size_t size) {
    uint32_t into = 0;
    // Fixed probes at the start, small offsets and the top of the range, plus up to four words
    // read from spread-out points of the input. E.g. 16 bytes give words at 0, 5 and 10.
    std::vector<uint32_t> offsets{0, 0x10, 0x100, 0xFFFFFFFF};
    for (size_t at = 0; at + 4 <= size && offsets.size() < 8; at += size / 4 + 1)
        offsets.push_back(data[at] | data[at + 1] << 8 | data[at + 2] << 16 | uint32_t(data[at + 3]) << 24);
    for (uint32_t offset : offsets) {
        reader.UnitName(offset);
        reader.RoutineName(offset, into);
        reader.LineNumber(offset, into);
        reader.SourceFile(offset);
    }
}

}  // namespace

void WorkOutReaders(const uint8_t* data, size_t size) {
    using namespace faultra;
    ByteView view{data, size};
    Ask(*TQXMapScanner::FromText({reinterpret_cast<const char*>(data), size}), data, size);
    Ask(TQXBinDebugScanner({data, data + size}), data, size);
    PassesTD32SignatureTest(view);
    Ask(TQXTD32InfoScanner(view), data, size);
    // As a loaded image whose module has no files beside it.
    if (auto source = OpenForeignSource({0x00400000, "", view})) {
        TQXLocationInfo info;
        source->Locate(0x00401000, info);
    }
}

}  // namespace testsupport
