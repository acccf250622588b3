#include "TestFolders.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "GuiDriver.h"

namespace guitest {

void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

void CopyFamily(const std::string& fixtureFolder, const std::string& table, const std::string& targetFolder,
                const std::string& newBaseName) {
    const std::string from = WindowsPath(std::string(FIXTURES_DIR) + "/" + fixtureFolder);
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((from + "\\" + table + ".*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) throw std::runtime_error("no fixture table " + table);
    do {
        std::string name = entry.cFileName;
        if (!newBaseName.empty()) name = newBaseName + name.substr(name.find_last_of('.'));
        const std::string target = targetFolder + "\\" + name;
        if (!CopyFileA((from + "\\" + entry.cFileName).c_str(), target.c_str(), FALSE))
            throw std::runtime_error("cannot copy " + name + " into " + targetFolder);
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace guitest
