#pragma once

namespace crashlab {

// The lab's kinds raised without a catch of the program's, with the class
// each is reported as.
struct KindCase {
    const char* kind;
    const char* reportedClass;  // null: never reported
};

inline constexpr KindCase kKinds[] = {
    {"read-av", "EAccessViolation"},
    {"write-av", "EAccessViolation"},
    {"divide-by-zero", "EDivByZero"},
    {"stack-overflow", "EStackOverflow"},
    {"convert-error", "EConvertError"},
    {"lab-error", "ELabError"},
    {"runtime-error", "std::runtime_error"},
    {"throw-int", "int"},
    {"rethrow", "EConvertError"},
    {"abort", nullptr},
};

}  // namespace crashlab
