// A mailto program for the tests: appends the command line it was started
// with, and a line break, to the file FAULTRA_MAILTO_RECORD names.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main() {
    const char* record = std::getenv("FAULTRA_MAILTO_RECORD");
    if (!record) return 2;
    FILE* file = std::fopen(record, "ab");
    if (!file) return 3;
    std::fprintf(file, "%s\n", GetCommandLineA());
    std::fclose(file);
    return 0;
}
