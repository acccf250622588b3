/*
 * Checks the text names built from OsVersion values (platform, major, then the other positional
 * fields, build text and a 64-bit flag), the version tests, the build-number text and the version
 * read from the running system. The last test depends on the machine running it.
 */
#include <gtest/gtest.h>

#include "crash/config/OperatingSystem.h"

namespace {

using faultra::OsVersion;

struct NameCase {
    OsVersion os;
    const char* name;
};

TEST(OperatingSystem, NamesOfEveryVersion) {
    // The name depends on more than the numbers. With " B " Windows 95 becomes OSR 2, and with "A"
    // 98 becomes SE. Service-pack text never shows, 5.2 reads as XP (64 bit) or 2003 by the flag,
    // and build 22631 on 10.0 names Windows 11.
    const NameCase cases[] = {
        {{1, 4, 0, 950, "", false}, "Microsoft Windows 95"},
        {{1, 4, 0, 1111, " B ", false}, "Microsoft Windows 95 OSR 2"},
        {{1, 4, 10, 1998, "", false}, "Microsoft Windows 98"},
        {{1, 4, 10, 2222, "A", false}, "Microsoft Windows 98 SE"},
        {{1, 4, 90, 3000, "", false}, "Microsoft Windows ME"},
        {{2, 4, 0, 1381, "Service Pack 6", false}, "Microsoft Windows NT 4.0"},
        {{2, 5, 0, 2195, "", false}, "Microsoft Windows 2000"},
        {{2, 5, 1, 2600, "Service Pack 3", false}, "Microsoft Windows XP"},
        {{2, 5, 2, 3790, "", true}, "Microsoft Windows XP (64 bit)"},
        {{2, 5, 2, 3790, "", false}, "Microsoft Windows 2003"},
        {{2, 6, 0, 6002, "", false}, "Microsoft Windows Vista"},
        {{2, 6, 0, 6002, "", true}, "Microsoft Windows Vista (64 bit)"},
        {{2, 6, 1, 7601, "Service Pack 1", false}, "Microsoft Windows 7"},
        {{2, 6, 2, 9200, "", true}, "Microsoft Windows 8 (64 bit)"},
        {{2, 6, 3, 9600, "", false}, "Microsoft Windows 8.1"},
        {{2, 10, 0, 19045, "", true}, "Microsoft Windows 10 (64 bit)"},
        {{2, 10, 0, 22631, "", true}, "Microsoft Windows 11 (64 bit)"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(faultra::OperatingSystemName(c.os), c.name);
    }
}

TEST(OperatingSystem, TestsAndBuildNumbers) {
    // Build text keeps only the low 16 bits of this value: 0x03B6 is 950.
    const OsVersion win95{1, 4, 0, 0x040003B6, "", false};
    const OsVersion nt4{2, 4, 0, 1381, "", false};
    const OsVersion xp{2, 5, 1, 2600, "", false};
    const OsVersion vista{2, 6, 0, 6002, "", false};
    EXPECT_TRUE(faultra::IsWindows95(win95));
    EXPECT_FALSE(faultra::IsWindows95(xp));
    EXPECT_TRUE(faultra::IsWindowsNT4(nt4));
    EXPECT_FALSE(faultra::IsWindowsNT4(xp));
    EXPECT_TRUE(faultra::IsVistaOrLater(vista));
    EXPECT_FALSE(faultra::IsVistaOrLater(xp));
    EXPECT_EQ(faultra::BuildNumberText(win95), "950");
    EXPECT_EQ(faultra::BuildNumberText(xp), "2600");
}

// These assertions depend on the machine: they need an NT-line system at major 5 or above and a
// name with text after the common prefix.
TEST(OperatingSystem, RunningSystemIsOfTheNtLine) {
    const OsVersion os = faultra::RunningOsVersion();
    EXPECT_EQ(os.platform, 2u);
    EXPECT_GE(os.major, 5u);
    EXPECT_EQ(faultra::OperatingSystemName(os).rfind("Microsoft Windows ", 0), 0u);
    EXPECT_NE(faultra::OperatingSystemName(os), "Microsoft Windows ");
}

}  // namespace
