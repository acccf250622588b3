#pragma once
#include <cstddef>
#include <cstdint>

namespace faultra {

constexpr uint32_t kBlockMark = 0x100FAB10;
constexpr size_t kStackWords = 35;

enum class UseState : uint8_t { InUse = 0, Released = 1, Dropped = 2 };
enum class BlockKind : uint8_t { Data = 0, Instance = 1 };

// What the tracker puts in front of every block it hands out.
#pragma pack(push, 1)
struct TrackedBlockHeader {
    TrackedBlockHeader* PrevBlock;
    TrackedBlockHeader* NextBlock;
    UseState State;
    BlockKind Kind;
    int32_t UserSize;
    uint32_t StackWords[kStackWords];    // the stack above the allocating call, later its call sites
    uint32_t FrameReturns[kStackWords];  // return addresses along the saved frame pointers
    uint8_t Reserved[6];
    uint32_t HeaderMark;
};
#pragma pack(pop)

constexpr size_t kBlockHeaderSize = sizeof(TrackedBlockHeader);
constexpr size_t kBlockFooterSize = 8;
constexpr size_t kBlockOverhead = kBlockHeaderSize + kBlockFooterSize;
static_assert(kBlockHeaderSize == 304, "a tracked block's header is 304 bytes");

inline void* UserDataOf(TrackedBlockHeader* header) { return reinterpret_cast<char*>(header) + kBlockHeaderSize; }
inline TrackedBlockHeader* HeaderOf(void* user) {
    return reinterpret_cast<TrackedBlockHeader*>(static_cast<char*>(user) - kBlockHeaderSize);
}
inline uint32_t* FooterOf(TrackedBlockHeader* header) {
    return reinterpret_cast<uint32_t*>(static_cast<char*>(UserDataOf(header)) + header->UserSize);
}

}  // namespace faultra
