#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "crash/config/ModuleOptions.h"
#include "crash/debuginfo/stack/StackEntry.h"

namespace faultra {

// How the assembler part names addresses: the look-up that gives routine
// and line (ResolveAddressForDisplay in a report), and the class name when
// an address holds an object (empty when it does not).
struct AddressNames {
    std::function<std::unique_ptr<TFaultraStackEntry>(uint32_t address)> resolve;
    std::function<std::string(uint32_t address)> objectClass;
};

struct AssemblerSection {
    std::string heading;  // title and rule, without a line break after the rule
    std::string listing;  // every line followed by CR LF
};

// The disassembly around `raiseAddress`: at most 10 instructions before it,
// the marked instruction, and up to 10 after it or to the first return;
// routine and line headers where they change. Both parts are empty when 4
// bytes at the address cannot be read.
AssemblerSection BuildAssemblerPart(uint32_t raiseAddress, const AddressNames& names,
                                    const TFaultraModuleOptions& options);

}  // namespace faultra
