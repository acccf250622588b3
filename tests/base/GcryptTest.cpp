#include <gtest/gtest.h>

#include <gcrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/Gcrypt.h"

namespace {

// Under Wine the library's entropy gatherer notes that disk statistics are
// off; a program's standard error is no place for that.
TEST(Gcrypt, StrongRandomBytesLeaveStandardErrorQuiet) {
    char path[L_tmpnam];
    ASSERT_NE(std::tmpnam(path), nullptr);
    ASSERT_NE(std::freopen(path, "w", stderr), nullptr);
    base::StartGcrypt();
    unsigned char bytes[64] = {};
    gcry_randomize(bytes, sizeof bytes, GCRY_STRONG_RANDOM);
    std::fflush(stderr);
    std::freopen("NUL", "w", stderr);
    std::ifstream in(path);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::remove(path);
    EXPECT_EQ(written, "");
    int nonZero = 0;
    for (unsigned char b : bytes) nonZero += b != 0;
    EXPECT_GT(nonZero, 32);
}

}  // namespace
