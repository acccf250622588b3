/*
 * Reads a .VAL header of 0x11 bytes for the link byte, the validity-check count and the offset of
 * the referential-integrity section.
 */
#include "engine/paradox/ValidityFile.h"

#include "engine/paradox/Bytes.h"
#include "engine/paradox/FileReader.h"

namespace engine::paradox {

std::optional<ValidityFile> ReadValidityFile(const std::string& path) {
    FileReader file;
    uint8_t head[0x11];
    if (path.empty() || file.open(path) != OpenResult::Ok || file.readAt(0, head, sizeof head) != sizeof head)
        return std::nullopt;
    ValidityFile val;
    val.link = head[0];
    val.validityChecks = head[2];
    // The referential-integrity section starts with its number of entries.
    const uint32_t section = ReadLE32(head + 0x0D);
    uint8_t count[2];
    // An offset of zero, or a section too short to read, leaves the referential count at 0.
    if (section != 0 && file.readAt(section, count, 2) == 2) val.referentialChecks = ReadLE16(count);
    return val;
}

}  // namespace engine::paradox
