#pragma once

namespace crashlab {

// An object the "leak" kind never frees: its class names the leak.
class TLabLeakedRecord {
public:
    TLabLeakedRecord() = default;
    virtual ~TLabLeakedRecord() = default;

private:
    char payload_[40] = {};
};

// An object the "leak-parts" kind never frees, whose constructor allocates
// two further blocks: with sons folded, a leak of all three sizes. Its
// constructor stays out of line, as one in a file of its own would be
// (an inlined constructor leaves no call of its own to recognise).
class TLabLeakedAssembly {
public:
    __attribute__((noinline)) TLabLeakedAssembly();
    virtual ~TLabLeakedAssembly();

private:
    char* index_;
    char* pages_;
};

// The leak tracker's kinds: "leak" leaves an object, a raw block, a block
// moved by a resize and ten small blocks of one place unreleased until the
// end; "overrun" writes one byte past a block's end and releases it;
// "double-free" releases a block twice; "leak-parts" leaves a
// TLabLeakedAssembly, and three more made in a row; "leak-static" fills a
// cache of static storage and leaves one block that nothing holds.
void LeakBlocks();
void LeakAssembly();
void LeakBesideStatics();
void OverrunBlock();
void ReleaseTwice();

}  // namespace crashlab
