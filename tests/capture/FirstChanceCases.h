#pragma once
#include <string>
#include <vector>

// Routines that raise inside one arrangement of handlers each, compiled once
// without and once with optimisation. Each runs as a thread function of the
// library; `caught` tells whether one of its own handlers took the exception.
struct FirstChanceCase {
    std::string name;
    int (*run)(void* caught);
    bool reported;  // nothing of the program catches: reported at once
};

namespace unoptimised {
std::vector<FirstChanceCase> FirstChanceCases();
}
namespace optimised {
std::vector<FirstChanceCase> FirstChanceCases();
}
