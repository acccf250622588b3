// Stands in for the synchroniser's executable: records that it was started,
// in which folder and with which window state, beside itself, then exits.
// Beside that log, "created.time" holds the moment the process was created
// (a FILETIME as a decimal number), to be set against the times of files.
#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    const std::string folder = std::string(path).substr(0, std::string(path).find_last_of('\\') + 1);
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    STARTUPINFOA startup{};
    GetStartupInfoA(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    if (FILE* file = std::fopen((folder + "created.time").c_str(), "w")) {
        std::fprintf(file, "%llu\n",
                     static_cast<unsigned long long>(created.dwHighDateTime) << 32 | created.dwLowDateTime);
        std::fclose(file);
    }
    if (FILE* file = std::fopen((folder + "started.log").c_str(), "a")) {
        std::fprintf(file, "started in=%s show=%d\n", current, show);
        std::fclose(file);
    }
    return 0;
}
