#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "crash/debuginfo/disasm/DisAsm.h"
#include "tests/support/ObjdumpListing.h"

namespace testsupport {

// The naming differences between objdump's listing and us.

// Repeat and lock prefixes, then the mnemonic, in one spelling for both sides.
std::string ObjdumpMnemonic(const std::string& text);
std::string OurMnemonic(const std::string& text);

// Our text for bytes we do not name as an instruction.
bool IsDataLine(const std::string& text);
// objdump's text of an instruction on SSE (or later) registers.
bool LaterInstruction(const std::string& listedText);

// Why our decoding of the listed instruction (at `code`, with `readable`
// bytes there) disagrees with objdump's, or "" when both agree up to the
// systematic differences we accept. Sizes must always agree; names where we
// name the instruction, and a data line is wrong where objdump names an
// instruction of the set our tables cover. Without `compareNames` only sizes count.
std::string Disagreement(const faultra::TDisAsm& disasm, const std::uint8_t* code, std::size_t readable,
                         const ListedInstruction& listed, bool compareNames = true);

}  // namespace testsupport
