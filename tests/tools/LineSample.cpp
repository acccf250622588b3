// A program for the module data builder's tests: a free function, methods,
// a lambda, a routine with a cold part and one with a header's code inlined
// into it, built at -O2.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace sample {

__attribute__((noinline)) int Accumulate(int count) {
    int total = 0;
    for (int i = 0; i < count; ++i) total += i * count;
    return total;
}

class Ledger {
public:
    __attribute__((noinline)) void Post(int amount) {
        balance_ += amount;
        if (balance_ > 1000) balance_ -= 7;
    }
    __attribute__((noinline)) int Balance() const { return balance_; }

private:
    int balance_ = 0;
};

__attribute__((noinline)) int Checked(int value) {
    if (__builtin_expect(value == 12345, 0)) {
        std::printf("rare value\n");
        throw std::runtime_error("rare");
    }
    return value * 3;
}

__attribute__((noinline)) size_t Measure(const char* text) {
    const std::string copy(text);
    return copy.size() + copy.find('x');
}

}  // namespace sample

int main(int argc, char**) {
    auto twice = [](int value) __attribute__((noinline)) { return value * 2 + std::rand() % 3; };
    sample::Ledger ledger;
    ledger.Post(sample::Accumulate(argc + 4));
    std::printf("%d %d %d %zu\n", ledger.Balance(), twice(argc), sample::Checked(argc), sample::Measure("lexicon"));
    return 0;
}
