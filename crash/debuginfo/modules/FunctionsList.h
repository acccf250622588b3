#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace faultra {

// One exported routine (or data) of a module.
struct TFaultraFunctionInfo {
    std::string ExportName;
    uint32_t EntryPoint = 0;
    uint32_t CodeSize = 0;  // 0: not measured yet
};

// A module's exports, sorted by entry point. A routine's size is measured
// the first time an address is looked up near it.
class TFaultraFunctionsList {
public:
    TFaultraFunctionsList() = default;
    // `codeEnd` bounds the measuring of routine sizes.
    TFaultraFunctionsList(std::vector<TFaultraFunctionInfo> functions, uint32_t codeEnd);

    size_t count() const { return functions_.size(); }
    bool empty() const { return functions_.empty(); }
    const TFaultraFunctionInfo& operator[](size_t index) const { return functions_[index]; }

    // The export whose bytes hold the address, or null.
    const TFaultraFunctionInfo* find(uint32_t address);

private:
    std::vector<TFaultraFunctionInfo> functions_;
    uint32_t codeEnd_ = 0;
};

}  // namespace faultra
