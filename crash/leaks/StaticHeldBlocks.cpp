/*
 * Marks as dropped every block reachable from a module's writable sections. Each word in them that
 * equals a block's user-data address marks that block. Each newly marked block's own words are
 * then scanned in turn, so reachability spreads through a worklist until no new block turns up.
 */
#include "crash/leaks/StaticHeldBlocks.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/MemoryAccess.h"

namespace faultra {
namespace {

struct Span {
    const uint32_t* begin;
    const uint32_t* end;
};

// Each header is checked readable before use; a section that is not writable, is empty or is not
// readable in full is skipped, and a bad DOS or NT header gives no sections.
std::vector<Span> WritableSections(HMODULE module) {
    std::vector<Span> sections;
    const auto* image = reinterpret_cast<const uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    if (!base::IsReadable(dos, sizeof *dos) || dos->e_magic != IMAGE_DOS_SIGNATURE) return sections;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    if (!base::IsReadable(nt, sizeof *nt) || nt->Signature != IMAGE_NT_SIGNATURE) return sections;
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (!base::IsReadable(section, sizeof *section) || !(section->Characteristics & IMAGE_SCN_MEM_WRITE)) continue;
        const uint8_t* start = image + section->VirtualAddress;
        // Trailing bytes past the last whole word are not scanned: a VirtualSize of 10 gives 2
        // words.
        const size_t words = section->Misc.VirtualSize / sizeof(uint32_t);
        if (words == 0 || !base::IsReadable(start, words * sizeof(uint32_t))) continue;
        const auto* first = reinterpret_cast<const uint32_t*>(start);
        sections.push_back({first, first + words});
    }
    return sections;
}

}  // namespace

void DropBlocksHeldByStatics(TrackedBlockHeader* head, HMODULE module) {
    // The blocks by the address the program holds them at.
    std::vector<TrackedBlockHeader*> blocks;
    for (TrackedBlockHeader* block = head; block; block = block->NextBlock)
        if (block->State != UseState::Dropped) blocks.push_back(block);
    // Sorted by header address so that lower_bound can find a header; a word w stands for the
    // header at w - 304.
    std::sort(blocks.begin(), blocks.end());
    std::vector<bool> held(blocks.size(), false);
    std::vector<size_t> toRead;
    const auto readWords = [&](const uint32_t* word, const uint32_t* end) {
        for (; word < end; ++word) {
            auto* header = reinterpret_cast<TrackedBlockHeader*>(uintptr_t{*word} - kBlockHeaderSize);
            const auto at = std::lower_bound(blocks.begin(), blocks.end(), header);
            if (at == blocks.end() || *at != header) continue;
            const size_t index = static_cast<size_t>(at - blocks.begin());
            // held is also the visited set: each block enters toRead at most once, which ends the
            // walk even through cycles of pointers.
            if (held[index]) continue;
            held[index] = true;
            toRead.push_back(index);
        }
    };
    for (const Span& section : WritableSections(module)) readWords(section.begin, section.end);
    while (!toRead.empty()) {
        TrackedBlockHeader* block = blocks[toRead.back()];
        toRead.pop_back();
        const auto* data = static_cast<const uint32_t*>(UserDataOf(block));
        readWords(data, data + block->UserSize / static_cast<int32_t>(sizeof(uint32_t)));
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        if (held[i]) blocks[i]->State = UseState::Dropped;
}

}  // namespace faultra
