#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "BatchLog.h"
#include "TestFolders.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GuiDriver.h"

namespace {

using testsupport::Program;

const std::string kFolder = "C:\\orventa";
const std::string kMarker = kFolder + "\\Sarvo.Fec";
const std::string kExecutable = kFolder + "\\Sarvo.exe";
const std::string kStartLog = kFolder + "\\started.log";
const std::string kStartTime = kFolder + "\\created.time";

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Lays out c:\orventa as a case needs it: present or not, with the
// synchroniser's executable or without.
void PrepareFolder(bool exists, bool withExecutable) {
    for (const std::string& file : {kMarker, kExecutable, kStartLog, kStartTime}) DeleteFileA(file.c_str());
    RemoveDirectoryA(kFolder.c_str());
    if (!exists) return;
    ASSERT_TRUE(CreateDirectoryA(kFolder.c_str(), nullptr));
    if (withExecutable) {
        ASSERT_TRUE(CopyFileA(testsupport::WindowsPath(FAKE_SIBLING_EXE).c_str(), kExecutable.c_str(), FALSE));
    }
}

// The synchroniser while it runs: a process owning a "TFormSarvo" window.
class SiblingWindow {
public:
    SiblingWindow() : program_(FAKE_SIBLING_WINDOW_EXE, "Sarvo - Sincronizador") {
        window_ = program_.waitForWindow("TFormSarvo");
    }
    bool shown() const { return window_ != nullptr; }
    void close() {
        testsupport::Close(window_);
        program_.waitForExit();
    }

private:
    Program program_;
    HWND window_ = nullptr;
};

class Mendora {
public:
    Mendora() : program_(MENDORA_EXE) { window_ = program_.waitForWindow("TMainForm", "Memo1"); }
    HWND window() const { return window_; }
    HWND control(const char* name) const { return testsupport::FindByName(window_, name); }
    const Program& program() const { return program_; }
    // Waits until the activation handler has run (the marker question is
    // answered on the window's first activation).
    bool activated() const {
        return testsupport::WaitUntil([&] { return GetForegroundWindow() == window_; }, 5000);
    }
    // As the user clicks the window; asked again while the window manager
    // may still be giving the focus to the program before.
    bool broughtToFront() const {
        return testsupport::WaitUntil(
            [&] {
                SetForegroundWindow(window_);
                return testsupport::WaitUntil([&] { return GetForegroundWindow() == window_; }, 300);
            },
            5000);
    }
    void closeWith(bool exitButton) {
        if (exitButton) {
            testsupport::Click(testsupport::FindByName(window_, "ExitBtn"));
        } else {
            testsupport::Close(window_);
        }
        ASSERT_TRUE(program_.waitForExit());
        EXPECT_EQ(program_.exitCode(), 0u);
    }

private:
    Program program_;
    HWND window_ = nullptr;
};

// The synchroniser is started asynchronously: give it time to write its log.
bool SiblingWasStarted() {
    return testsupport::WaitUntil([] { return Exists(kStartLog); }, 3000);
}

class SiblingProtocol : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { PrepareFolder(false, false); }
};

TEST_F(SiblingProtocol, WithoutTheSynchroniserNoMarkerAndNothingStarted) {
    PrepareFolder(true, true);
    Mendora mendora;
    ASSERT_NE(mendora.window(), nullptr);
    ASSERT_TRUE(mendora.activated());
    EXPECT_FALSE(Exists(kMarker));
    mendora.closeWith(true);
    EXPECT_FALSE(SiblingWasStarted());
}

TEST_P(SiblingProtocol, MarkerAtActivationAndRestartAtCloseWhetherByExitButtonOrCloseBox) {
    const bool exitButton = GetParam();
    PrepareFolder(true, true);
    testsupport::WriteText(kMarker, "an older, longer request left by somebody else\r\nsecond line\r\n");
    SiblingWindow sibling;
    ASSERT_TRUE(sibling.shown());
    Mendora mendora;
    ASSERT_NE(mendora.window(), nullptr);
    ASSERT_TRUE(mendora.activated());
    EXPECT_TRUE(
        testsupport::WaitUntil([] { return testsupport::ReadText(kMarker) == "Favor fechar o SARVO\r\n"; }, 3000))
        << "marker holds: " << testsupport::ReadText(kMarker);
    EXPECT_FALSE(Exists(kStartLog));  // nothing is started before the close

    mendora.closeWith(exitButton);
    ASSERT_TRUE(SiblingWasStarted());
    EXPECT_EQ(testsupport::ReadText(kStartLog), "started in=c:\\orventa show=1\r\n");
    EXPECT_TRUE(Exists(kMarker));  // the marker is never deleted by us
    sibling.close();
}

INSTANTIATE_TEST_SUITE_P(CloseWays, SiblingProtocol, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ExitButton" : "CloseBox"; });

TEST_F(SiblingProtocol, SynchroniserRunningButItsExecutableMissing) {
    PrepareFolder(true, false);
    SiblingWindow sibling;
    Mendora mendora;
    ASSERT_TRUE(mendora.activated());
    EXPECT_TRUE(
        testsupport::WaitUntil([] { return testsupport::ReadText(kMarker) == "Favor fechar o SARVO\r\n"; }, 3000));
    mendora.closeWith(false);
    EXPECT_FALSE(SiblingWasStarted());
    sibling.close();
}

TEST_F(SiblingProtocol, OnlyTheLastActivationDecidesTheRestart) {
    PrepareFolder(true, true);
    auto sibling = std::make_unique<SiblingWindow>();
    Mendora mendora;
    ASSERT_TRUE(mendora.activated());
    ASSERT_TRUE(testsupport::WaitUntil([] { return Exists(kMarker); }, 3000));
    sibling->close();
    DeleteFileA(kMarker.c_str());

    // The file dialog of "Por diretório " comes and goes: on its close the
    // window is activated again, from within the program.
    ASSERT_TRUE(testsupport::WaitForBatchEnd(mendora.window()));
    testsupport::Click(mendora.control("ByDirectBtn"));
    HWND dialog = mendora.program().waitForDialog();
    ASSERT_NE(dialog, nullptr);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(dialog); }, 5000));
    ASSERT_TRUE(mendora.activated());

    mendora.closeWith(false);
    EXPECT_FALSE(SiblingWasStarted());
    EXPECT_FALSE(Exists(kMarker));
}

TEST_F(SiblingProtocol, ComingBackFromAnotherProgramIsNoActivationOfTheWindow) {
    PrepareFolder(true, true);
    auto sibling = std::make_unique<SiblingWindow>();
    Mendora mendora;
    ASSERT_TRUE(mendora.activated());
    ASSERT_TRUE(testsupport::WaitUntil([] { return Exists(kMarker); }, 3000));
    ASSERT_TRUE(testsupport::WaitForBatchEnd(mendora.window()));
    // The synchroniser read the marker and closed.
    sibling->close();
    DeleteFileA(kMarker.c_str());

    // The user works in another program for a while, then comes back, then
    // minimises the window and restores it.
    {
        Program another(ANOTHER_PROGRAM_EXE);
        HWND other = another.waitForWindow("TAnotherProgram");
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return GetForegroundWindow() == other; }, 5000));
        ASSERT_TRUE(mendora.broughtToFront());
        testsupport::Close(other);
        ASSERT_TRUE(another.waitForExit());
    }
    PostMessageA(mendora.window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return IsIconic(mendora.window()); }, 3000));
    PostMessageA(mendora.window(), WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !IsIconic(mendora.window()); }, 3000));
    ASSERT_TRUE(mendora.broughtToFront());

    // Neither was an activation within the program: the synchroniser, running
    // at the last one, is started again at exit.
    mendora.closeWith(true);
    EXPECT_TRUE(SiblingWasStarted());
    EXPECT_FALSE(Exists(kMarker));
}

// Closing while the run is under way: the table in hand is finished, and only
// then is the synchroniser, which opens the same tables, started again.
TEST_F(SiblingProtocol, ClosingDuringTheRunStartsTheSynchroniserOnlyAfterTheRunStopped) {
    const std::string work = "C:\\mendora-fechar";
    const std::string aliases = work + "\\aliases.ini";
    testsupport::RemoveTree(work);
    ASSERT_TRUE(CreateDirectoryA(work.c_str(), nullptr));
    // A table large enough for its verification to outlast the close below.
    testsupport::CopyTableFamily("areas", "ZIPCODES", work);
    testsupport::WriteText(aliases,
                           "[Alias ORVENTA]\r\nPath=" + work + "\r\n[Engine]\r\nPrivateDir=" + work + "\\priv\r\n");
    SetEnvironmentVariableA("MENDORA_ALIASES", aliases.c_str());
    PrepareFolder(true, true);
    SiblingWindow sibling;

    // The marker is written as the activation begins, just before the run:
    // closed then, the close is handled where the run first lets messages
    // through, between the table's verification and its rebuild.
    Program mendora(MENDORA_EXE);
    ASSERT_TRUE(testsupport::WaitUntil([] { return Exists(kMarker); }, 20000));
    testsupport::Close(mendora.waitForWindowCreated("TMainForm"));
    ASSERT_TRUE(mendora.waitForExit(60000));
    SetEnvironmentVariableA("MENDORA_ALIASES", nullptr);

    ASSERT_TRUE(SiblingWasStarted());
    EXPECT_TRUE(Exists(work + "\\priv\\Reconstrucoes\\ZIPCODES-1\\Backup.Db")) << "the table in hand was not finished";
    WIN32_FILE_ATTRIBUTE_DATA table{};
    ASSERT_TRUE(GetFileAttributesExA((work + "\\ZIPCODES.DB").c_str(), GetFileExInfoStandard, &table));
    const unsigned long long rebuiltAt = static_cast<unsigned long long>(table.ftLastWriteTime.dwHighDateTime) << 32 |
                                         table.ftLastWriteTime.dwLowDateTime;
    EXPECT_GT(std::stoull(testsupport::ReadText(kStartTime)), rebuiltAt) << "started while the table was being rebuilt";
    sibling.close();
    testsupport::RemoveTree(work);
}

TEST_F(SiblingProtocol, MarkerThatCannotBeWrittenGoesToExceptionHandlingOnce) {
    PrepareFolder(false, false);
    SiblingWindow sibling;
    Mendora mendora;
    const HWND box = mendora.program().waitForDialog();
    ASSERT_NE(box, nullptr) << "no report dialog for the failed marker";
    EXPECT_EQ(testsupport::Text(box), "Ocorreu um erro");
    EXPECT_EQ(testsupport::Text(GetDlgItem(box, testsupport::kReportMessage)), "Invalid filename.");
    testsupport::Click(GetDlgItem(box, testsupport::kReportOk));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(box); }, 3000));

    // Closing the box reactivates the window; the same failure is not shown again.
    Sleep(1500);
    EXPECT_EQ(testsupport::FindTopLevel(mendora.program().pid(), "#32770"), nullptr);
    mendora.closeWith(true);
    EXPECT_FALSE(Exists(kFolder));
    sibling.close();
}

}  // namespace
