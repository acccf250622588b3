/*
 * Learns a palette by inserting each pixel into an eight-level octree that keeps a list of inner
 * nodes per depth. While there are more than 256 leaves, the deepest listed node is folded into
 * one leaf holding its children's sums. Colours averages each leaf's sums over its pixel count.
 */
#include "crash/report/screenshot/OctreePalette.h"

namespace faultra {

struct TOctreePalette::Node {
    bool leaf = false;
    uint32_t count = 0;
    // 64 bits: a large screen of white pixels overflows 32.
    uint64_t red = 0, green = 0, blue = 0;
    Node* nextReducible = nullptr;
    std::array<std::unique_ptr<Node>, 8> children;
};

TOctreePalette::TOctreePalette() : root_(NewNode(0)) {}

TOctreePalette::~TOctreePalette() = default;

std::unique_ptr<TOctreePalette::Node> TOctreePalette::NewNode(int depth) {
    auto node = std::make_unique<Node>();
    // Inner nodes are pushed onto the front of their depth's list, so the newest is reduced first.
    if (depth == kLevels) {
        node->leaf = true;
        ++leaves_;
    } else {
        node->nextReducible = reducible_[depth];
        reducible_[depth] = node.get();
    }
    return node;
}

void TOctreePalette::Add(uint8_t red, uint8_t green, uint8_t blue) {
    Node* node = root_.get();
    // Descent stops at a node already reduced to a leaf, which then takes the pixel.
    for (int depth = 0; depth < kLevels && !node->leaf; ++depth) {
        const int shift = 7 - depth;
        // One bit per channel per level, red highest. At depth 0, red 0x80, green 0x00 and blue
        // 0xFF give 4 + 0 + 1 = 5.
        const int index = ((red >> shift) & 1) * 4 + ((green >> shift) & 1) * 2 + ((blue >> shift) & 1);
        auto& child = node->children[index];
        if (!child) child = NewNode(depth + 1);
        node = child.get();
    }
    ++node->count;
    node->red += red;
    node->green += green;
    node->blue += blue;
    while (leaves_ > kMaxLeaves) ReduceOnce();
}

void TOctreePalette::ReduceOnce() {
    // Nodes at the deepest non-empty depth have only leaf children, so merging 3 of them makes
    // leaves_ drop by 2.
    int depth = kLevels - 1;
    while (depth > 0 && reducible_[depth] == nullptr) --depth;
    Node* node = reducible_[depth];
    if (node == nullptr) return;
    reducible_[depth] = node->nextReducible;
    int children = 0;
    for (auto& child : node->children) {
        if (!child) continue;
        node->count += child->count;
        node->red += child->red;
        node->green += child->green;
        node->blue += child->blue;
        child.reset();
        ++children;
    }
    node->leaf = true;
    leaves_ -= children - 1;
}

namespace {

template <typename NodeType>
void CollectLeaves(const NodeType& node, std::array<TPaletteColour, 256>& colours, size_t& used) {
    if (node.leaf) {
        // A leaf with count 2 and red sum 300 gives red 150.
        if (used < colours.size() && node.count > 0)
            colours[used++] = {static_cast<uint8_t>(node.red / node.count),
                               static_cast<uint8_t>(node.green / node.count),
                               static_cast<uint8_t>(node.blue / node.count)};
        return;
    }
    for (const auto& child : node.children)
        if (child) CollectLeaves(*child, colours, used);
}

}  // namespace

std::array<TPaletteColour, 256> TOctreePalette::Colours() const {
    std::array<TPaletteColour, 256> colours{};
    size_t used = 0;
    CollectLeaves(*root_, colours, used);
    return colours;
}

}  // namespace faultra
