#include "tools/demo/Random.h"

namespace demo {

Random::Random(const std::string& seed) : state_(0x9E3779B97F4A7C15ull) {
    // FNV-1a of the seed: each table has its own stream, so adding a table
    // leaves the others' contents as they were.
    uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : seed) hash = (hash ^ c) * 0x100000001B3ull;
    state_ ^= hash;
}

uint32_t Random::next() {
    // SplitMix64.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) >> 32);
}

std::string Random::digits(unsigned count) {
    std::string text;
    for (unsigned i = 0; i < count; ++i) text += char('0' + below(10));
    return text;
}

}  // namespace demo
