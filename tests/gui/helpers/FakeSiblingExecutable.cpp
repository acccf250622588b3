// Stands in for the synchroniser's executable: records that it was started,
// in which folder and with which window state, beside itself, then exits.
#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string log(path);
    log = log.substr(0, log.find_last_of('\\') + 1) + "started.log";
    char folder[MAX_PATH];
    GetCurrentDirectoryA(sizeof folder, folder);
    STARTUPINFOA startup{};
    GetStartupInfoA(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    if (FILE* file = std::fopen(log.c_str(), "a")) {
        std::fprintf(file, "started in=%s show=%d\n", folder, show);
        std::fclose(file);
    }
    return 0;
}
