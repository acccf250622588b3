#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace faultra::testing {

// Two pages of executable memory, the second a guard page: reading it once
// would raise and clear its guard, so a guard still in place afterwards
// shows that nothing read it.
class GuardedCode {
public:
    GuardedCode();
    ~GuardedCode();
    GuardedCode(const GuardedCode&) = delete;
    GuardedCode& operator=(const GuardedCode&) = delete;

    uint32_t readable(uint32_t offset) const { return base_ + offset; }
    uint32_t guarded(uint32_t offset) const { return base_ + 4096 + offset; }
    bool guardIntact() const;

    void put(uint32_t address, const std::vector<uint8_t>& bytes) const;
    void put32(uint32_t address, uint32_t value) const;
    // Writes `bytes` into a fresh spot of the readable page so that they end
    // right before the returned address, and 0x90 before them.
    uint32_t endingBefore(const std::vector<uint8_t>& bytes);

private:
    uint32_t base_;
    uint32_t next_ = 0x40;
};

}  // namespace faultra::testing
