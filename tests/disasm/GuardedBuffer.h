#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

// Bytes placed right before a page that may not be touched: reading one byte
// past them faults.
class GuardedBuffer {
public:
    GuardedBuffer();
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    const std::uint8_t* Place(const std::vector<std::uint8_t>& bytes);

private:
    std::uint8_t* base_ = nullptr;
    std::size_t page_ = 0;
};

}  // namespace testsupport
