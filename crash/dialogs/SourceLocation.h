#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace faultra {

// A call-stack row's place in the source, handed to the development
// environment that started the program through its mailslot: unit, class,
// procedure (90 bytes each after 90 empty ones), line, offset in the line
// (-1 without one) and the compilation stamp of the module that holds the
// address.
using SourceLocationRecord = std::array<uint8_t, 376>;

// From the row's cells: the address in hex, the line cell "line[offset]".
SourceLocationRecord SourceLocationOf(const std::string& address, const std::string& unit, const std::string& className,
                                      const std::string& procedure, const std::string& lineCell);

// Writes it to the mailslot of the development environment that started
// this process, when there is one; nothing happens otherwise.
void SendSourceLocation(const SourceLocationRecord& record);

}  // namespace faultra
