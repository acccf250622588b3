// Compiled once per variant; CHAIN_VARIANT names it. Every routine adds to
// its callee's result, so that no call becomes a jump and no frame vanishes.
#include "KnownChains.h"

#define CHAIN_JOIN2(name, variant) name##variant
#define CHAIN_JOIN(name, variant) CHAIN_JOIN2(name, variant)
#define VARIANT(name) CHAIN_JOIN(name, CHAIN_VARIANT)

namespace chains {
namespace {

volatile int sink;

// Leaves differ in what they return: identical routines would be folded
// into one at -O2.
__attribute__((noinline)) int VARIANT(PlainLeaf)(Probe probe, int depth) {
    probe();
    return depth + sink;
}

__attribute__((noinline)) int VARIANT(PlainMiddle)(Probe probe, int depth) {
    const int below = VARIANT(PlainLeaf)(probe, depth + 1);
    return below + sink;
}

__attribute__((noinline)) int VARIANT(PlainTop)(Probe probe) {
    const int below = VARIANT(PlainMiddle)(probe, 1);
    return below + sink;
}

class VARIANT(Counter) {
public:
    virtual ~VARIANT(Counter)() = default;

    __attribute__((noinline)) static int leaf(Probe probe, int depth) {
        probe();
        return depth * 2 + sink;
    }

    __attribute__((noinline)) virtual int middle(Probe probe, int depth) {
        const int below = leaf(probe, depth + 1);
        return below + sink + step_;
    }

    __attribute__((noinline)) int top(Probe probe) {
        // Through a pointer the compiler cannot see through: a real virtual call.
        VARIANT(Counter)* volatile self = this;
        const int below = self->middle(probe, 1);
        return below + sink;
    }

private:
    int step_ = 1;
};

__attribute__((noinline)) int VARIANT(RunLambda)(Probe probe) {
    const auto step = [probe](int depth) __attribute__((noinline)) {
        probe();
        return depth * 3 + sink;
    };
    const int below = step(1);
    return below + sink;
}

__attribute__((noinline)) int VARIANT(ColdCallee)(Probe probe, int depth) {
    probe();
    return depth * 5 + sink;
}

__attribute__((noinline, cold)) void VARIANT(Rarely)(int value) { sink = value; }

// Optimised, the unlikely branch goes to a part of its own (".cold").
__attribute__((noinline)) int VARIANT(WithColdPart)(Probe probe, int depth, bool rare) {
    int total = depth;
    for (int i = 0; i < depth; ++i) total += sink;
    if (__builtin_expect(rare, 0)) {
        VARIANT(Rarely)(total);
        const int below = VARIANT(ColdCallee)(probe, depth + 1);
        total += below * 3 + sink;
        sink = total;
    }
    return total + sink;
}

__attribute__((noinline)) int VARIANT(ColdTop)(Probe probe) {
    volatile bool rare = true;
    const int below = VARIANT(WithColdPart)(probe, 1, rare);
    return below + sink;
}

}  // namespace

int VARIANT(RunChains)(Probe probe) {
    int total = VARIANT(PlainTop)(probe);
    VARIANT(Counter) counter;
    total += counter.top(probe);
    total += VARIANT(RunLambda)(probe);
    total += VARIANT(ColdTop)(probe);
    return total + sink;
}

}  // namespace chains
