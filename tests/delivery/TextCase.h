#pragma once
#include <string>

namespace testsupport {

// One row of a codec's table of cases: the input and the text expected of it.
// The input is a std::string so that rows can hold zero bytes.
struct TextCase {
    std::string input;
    const char* expected;
};

}  // namespace testsupport
