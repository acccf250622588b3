#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "tests/support/GuiDriver.h"

namespace {

using testsupport::Program;

const std::string kFolder = "C:\\orventa";
const std::string kMarker = kFolder + "\\Sarvo.Fec";
const std::string kExecutable = kFolder + "\\Sarvo.exe";
const std::string kStartLog = kFolder + "\\started.log";

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Lays out c:\orventa as a case needs it: present or not, with the
// synchroniser's executable or without.
void PrepareFolder(bool exists, bool withExecutable) {
    for (const std::string& file : {kMarker, kExecutable, kStartLog}) DeleteFileA(file.c_str());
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
    const Program& program() const { return program_; }
    // Waits until the activation handler has run (the marker question is
    // answered on the window's first activation).
    bool activated() const {
        return testsupport::WaitUntil([&] { return GetForegroundWindow() == window_; }, 5000);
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
    EXPECT_TRUE(testsupport::WaitUntil([] { return testsupport::ReadText(kMarker) == "Favor fechar o SARVO\r\n"; }, 3000))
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
    EXPECT_TRUE(testsupport::WaitUntil([] { return testsupport::ReadText(kMarker) == "Favor fechar o SARVO\r\n"; }, 3000));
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

    // Minimised and restored: the window is activated again.
    PostMessageA(mendora.window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return IsIconic(mendora.window()); }, 3000));
    PostMessageA(mendora.window(), WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !IsIconic(mendora.window()); }, 3000));
    ASSERT_TRUE(mendora.activated());

    mendora.closeWith(false);
    EXPECT_FALSE(SiblingWasStarted());
    EXPECT_FALSE(Exists(kMarker));
}

TEST_F(SiblingProtocol, MarkerThatCannotBeWrittenGoesToExceptionHandlingOnce) {
    PrepareFolder(false, false);
    SiblingWindow sibling;
    Mendora mendora;
    const HWND box = mendora.program().waitForDialog();
    ASSERT_NE(box, nullptr) << "no message box for the failed marker";
    EXPECT_EQ(testsupport::Text(box), "Mendora");
    EXPECT_NE(testsupport::FindByText(box, "Invalid filename."), nullptr);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(box); }, 3000));

    // Closing the box reactivates the window; the same failure is not shown again.
    Sleep(1500);
    EXPECT_EQ(testsupport::FindTopLevel(mendora.program().pid(), "#32770"), nullptr);
    mendora.closeWith(true);
    EXPECT_FALSE(Exists(kFolder));
    sibling.close();
}

}  // namespace
