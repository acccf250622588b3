#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace demo {

// A fixed-seed generator whose sequence is the same on every platform and
// compiler (the standard distributions are not), so that the demo's files
// come out byte for byte the same on every run.
class Random {
public:
    explicit Random(const std::string& seed);
    uint32_t next();
    // Uniform enough over [0, below) for sample data.
    unsigned below(unsigned below) { return next() % below; }
    bool chance(unsigned percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[below(unsigned(items.size()))];
    }
    std::string digits(unsigned count);

private:
    uint64_t state_;
};

}  // namespace demo
