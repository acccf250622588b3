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

// The leak tracker's kinds: "leak" leaves an object, a raw block, a block
// moved by a resize and ten small blocks of one place unreleased until the
// end; "overrun" writes one byte past a block's end and releases it;
// "double-free" releases a block twice.
void LeakBlocks();
void OverrunBlock();
void ReleaseTwice();

}  // namespace crashlab
