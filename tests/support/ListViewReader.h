#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Reads a list view of another process: its messages take pointers, which
// must point into that process's memory.
namespace testsupport {

// Every item's cells, in the list's order.
std::vector<std::vector<std::string>> ListViewRows(HWND list);

// The item's bounds in the list's client area.
RECT ListViewItemRect(HWND list, int item);

}  // namespace testsupport
