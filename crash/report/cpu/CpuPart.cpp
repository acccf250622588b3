/*
 * Formats the CPU section: the general registers from the fault context, then 16 lines each
 * pairing a stack word with 16 bytes of memory at the fault address. Each part sits under a title
 * from options.GetText.
 */
#include "crash/report/cpu/CpuPart.h"

#include <cstdio>
#include <cstring>

#include "base/MemoryAccess.h"
#include "crash/report/text/AddressText.h"

namespace faultra {
namespace {

enum Text : int { kRegisters = 141, kStack = 142, kMemoryDump = 143 };
constexpr int kDumpLines = 16;
constexpr size_t kStackColumn = 21;

// The pointer-to-member picks the 32-bit context field shown. Without a context, a fixed
// placeholder is printed.
std::string Register(const CONTEXT* context, DWORD CONTEXT::*field) {
    return context ? AddressHex(context->*field) : "????    ";
}

}  // namespace

std::string BuildStackDump(uint32_t walkStart, uint32_t raiseAddress, uint32_t stackWords) {
    // Words may come from the copy at `stackWords`, but line i is labelled walkStart + 4 * i, the
    // live stack's address.
    const auto* stack = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(stackWords ? stackWords : walkStart));
    const auto* memory = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(raiseAddress));
    if (!base::IsReadable(stack, 4 * kDumpLines) || !base::IsReadable(memory, 16 * kDumpLines)) return {};
    std::string dump;
    for (int i = 0; i < kDumpLines; ++i) {
        uint32_t word;
        std::memcpy(&word, stack + 4 * i, sizeof word);
        dump +=
            AddressHex(walkStart + 4 * i) + ": " + AddressHex(word) + "   " + AddressHex(raiseAddress + 16 * i) + ": ";
        const uint8_t* bytes = memory + 16 * i;
        std::string chars;
        for (int b = 0; b < 16; ++b) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X ", bytes[b]);
            dump += hex;
            // Only bytes 32..126 appear as themselves in the text column.
            chars += bytes[b] < 32 || bytes[b] > 126 ? '.' : static_cast<char>(bytes[b]);
        }
        dump += " " + chars + "\r\n";
    }
    return dump;
}

std::string BuildCpuPart(const CONTEXT* context, uint32_t walkStart, uint32_t raiseAddress,
                         const TFaultraModuleOptions& options, uint32_t stackWords) {
    std::string part = options.GetText(kRegisters) + ":\r\n" + std::string(29, '-') + "\r\n";
    part += "EAX: " + Register(context, &CONTEXT::Eax) + "   EDI: " + Register(context, &CONTEXT::Edi) + "\r\n";
    part += "EBX: " + Register(context, &CONTEXT::Ebx) + "   ESI: " + Register(context, &CONTEXT::Esi) + "\r\n";
    part += "ECX: " + Register(context, &CONTEXT::Ecx) + "   ESP: " + Register(context, &CONTEXT::Esp) + "\r\n";
    part += "EDX: " + Register(context, &CONTEXT::Edx) + "   EIP: " + Register(context, &CONTEXT::Eip) + "\r\n";
    std::string titles = options.GetText(kStack) + ":";
    // Padding puts the memory-dump title at column 21 whatever the first title's length; a longer
    // title is kept whole.
    if (titles.size() < kStackColumn) titles.resize(kStackColumn, ' ');
    part += "\r\n" + titles + options.GetText(kMemoryDump) + ":\r\n";
    part += std::string(18, '-') + "   " + std::string(75, '-') + "\r\n";
    return part + BuildStackDump(walkStart, raiseAddress, stackWords);
}

}  // namespace faultra
