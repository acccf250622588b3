#pragma once
#include <cstdint>
#include <string>

namespace app {

// The program's one session with the table-utility library, with the buffer
// in which the engine reports the progress of the library's long operations.
class TBDEUtil {
public:
    static constexpr unsigned kProgressInfoSize = 268;
    static constexpr unsigned kTablePropsSize = 432;

    // Opens a library session; a failure raises the engine error.
    TBDEUtil();
    // Closes it; a failure raises the engine error.
    ~TBDEUtil() noexcept(false);
    TBDEUtil(const TBDEUtil&) = delete;
    TBDEUtil& operator=(const TBDEUtil&) = delete;

    // Reads the table's properties into TableProps; false (not raised) when
    // the library cannot.
    bool GetTableProps(const std::string& tablePath);
    // The 16-bit value of TableProps at a byte offset.
    uint16_t TableProp(unsigned offset) const;

    void RegisterProgress();
    void UnregisterProgress();
    // Closes the session and opens a new one, as every table operation does first.
    void ReopenSession();

    // The engine's progress callback: moves the main window's bar of the
    // reported phase. Always answers 0 (go on).
    static int32_t __stdcall ProgressCallback(int32_t callbackType, intptr_t clientData, void* buffer);

    uint8_t ProgressInfo[kProgressInfoSize] = {};
    uint8_t TableProps[kTablePropsSize] = {};
    uint16_t Handle = 0;
};

// Registers the progress callback for the life of a table operation: removed
// again also when the operation raises.
class ProgressRegistration {
public:
    explicit ProgressRegistration(TBDEUtil& util) : util_(util) { util_.RegisterProgress(); }
    ~ProgressRegistration() noexcept(false);
    ProgressRegistration(const ProgressRegistration&) = delete;
    ProgressRegistration& operator=(const ProgressRegistration&) = delete;

private:
    TBDEUtil& util_;
};

}  // namespace app
