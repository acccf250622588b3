/*
 * Reads a list view's cells and item bounds out of another process. For each message, a
 * RemoteBlock allocates memory in the list's process and the argument structure is copied there.
 * The message is then sent with the remote address, and the result is read back. Text buffers also
 * live in that block, since the list writes through the pointers it is given.
 */
#include "tests/support/ListViewReader.h"

#include <commctrl.h>

namespace testsupport {
namespace {

// A block of memory in the list's process, for one message's arguments.
class RemoteBlock {
public:
    RemoteBlock(HWND window, size_t size) : size_(size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        // If the process cannot be opened or the memory cannot be committed, address_ stays null
        // and every read and write returns false.
        if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    }
    ~RemoteBlock() {
        if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;

    // An address in the other process, only ever passed on to it and never dereferenced here.
    char* at(size_t offset) const { return static_cast<char*>(address_) + offset; }
    bool write(size_t offset, const void* data, size_t size) const {
        return address_ && WriteProcessMemory(process_, at(offset), data, size, nullptr);
    }
    bool read(size_t offset, void* data, size_t size) const {
        return address_ && ReadProcessMemory(process_, at(offset), data, size, nullptr);
    }
    LPARAM param() const { return reinterpret_cast<LPARAM>(address_); }

private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
    size_t size_;
};

// The LVITEMA goes at offset 0 and the cell text at 256, so the structure must fit below 256
// bytes.
constexpr size_t kTextOffset = 256;
constexpr size_t kTextSize = 512;

}  // namespace

std::vector<std::vector<std::string>> ListViewRows(HWND list) {
    std::vector<std::vector<std::string>> rows;
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    const int columns = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    const int items = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    RemoteBlock block(list, kTextOffset + kTextSize);
    for (int item = 0; item < items; ++item) {
        std::vector<std::string> cells;
        for (int column = 0; column < columns; ++column) {
            LVITEMA cell{};
            cell.iSubItem = column;
            cell.pszText = block.at(kTextOffset);
            cell.cchTextMax = kTextSize;
            char text[kTextSize] = "";
            if (block.write(0, &cell, sizeof cell)) {
                SendMessageA(list, LVM_GETITEMTEXTA, item, block.param());
                // Reads one byte short of the buffer, so text keeps its final zero even when a
                // cell fills all 512 bytes.
                block.read(kTextOffset, text, sizeof text - 1);
            }
            cells.push_back(text);
        }
        rows.push_back(cells);
    }
    return rows;
}

RECT ListViewItemRect(HWND list, int item) {
    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    RemoteBlock block(list, sizeof bounds);
    if (block.write(0, &bounds, sizeof bounds)) {
        SendMessageA(list, LVM_GETITEMRECT, item, block.param());
        block.read(0, &bounds, sizeof bounds);
    }
    return bounds;
}

}  // namespace testsupport
