#pragma once
#include <array>
#include <cstdint>
#include <memory>

namespace faultra {

struct TPaletteColour {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const TPaletteColour& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

// At most 256 representative colours of a picture, found by an octree that is
// reduced while pixels are added, so it never holds more than 257 leaves.
class TOctreePalette {
public:
    TOctreePalette();
    ~TOctreePalette();
    TOctreePalette(const TOctreePalette&) = delete;
    TOctreePalette& operator=(const TOctreePalette&) = delete;

    void Add(uint8_t red, uint8_t green, uint8_t blue);
    // Leaves in depth-first order, children 0 to 7; the entries after them stay black.
    std::array<TPaletteColour, 256> Colours() const;

private:
    struct Node;
    static constexpr int kLevels = 8;
    static constexpr int kMaxLeaves = 256;

    std::unique_ptr<Node> NewNode(int depth);
    void ReduceOnce();

    std::array<Node*, kLevels> reducible_{};
    int leaves_ = 0;
    std::unique_ptr<Node> root_;
};

}  // namespace faultra
