// A table (or a file of its family) that another program holds open for
// writing is reported, never read half-written; readers do not stop us.
#include <gtest/gtest.h>
#include <windows.h>

#include "TableFiles.h"
#include "engine/EngineStatus.h"
#include "engine/TableUtility.h"

namespace {

// Sharing rules apply per open handle, so a handle of this process stands for
// the other program.
class HeldFile {
public:
    HeldFile(const std::string& path, DWORD access)
        : handle_(CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr)) {}
    ~HeldFile() { CloseHandle(handle_); }
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST(TableInUse, AWriterBlocksVerificationAndFactsAReaderDoesNot) {
    testsupport::ScratchFolder folder;
    folder.copyFamily("db/ORDERS.DB");
    const std::string table = folder.file("ORDERS.DB");
    uint16_t session = 0;
    ASSERT_EQ(TUInit(&session), 0);
    uint8_t props[kTableProps];
    int32_t level = -1;
    {
        HeldFile writer(table, GENERIC_READ | GENERIC_WRITE);
        ASSERT_TRUE(writer.held());
        EXPECT_EQ(TUVerifyTable(session, table.c_str(), "PARADOX", "", nullptr, 0, &level), engine::kTableInUse);
        EXPECT_EQ(level, -1);
        EXPECT_EQ(TUFillCURProps(session, table.c_str(), props), engine::kTableInUse);
    }
    {
        HeldFile indexWriter(folder.file("ORDERS.PX"), GENERIC_READ | GENERIC_WRITE);
        ASSERT_TRUE(indexWriter.held());
        EXPECT_EQ(TUVerifyTable(session, table.c_str(), "PARADOX", "", nullptr, 0, &level), engine::kTableInUse);
    }
    {
        HeldFile reader(table, GENERIC_READ);
        ASSERT_TRUE(reader.held());
        EXPECT_EQ(TUVerifyTable(session, table.c_str(), "PARADOX", "", nullptr, 0, &level), 0);
        EXPECT_EQ(level, 0);
    }
    TUExit(session);
}

}  // namespace
