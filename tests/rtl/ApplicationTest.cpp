/*
 * Checks two program-wide parts of the application object: processMessages runs messages already
 * posted to a form's queue, and Screen::setCursor changes the cursor the thread shows.
 */
#include <gtest/gtest.h>

#include "rtl/Application.h"
#include "rtl/forms/Screen.h"

namespace {

TEST(Application, ProcessMessagesRunsPendingMessages) {
    rtl::App().initialize();
    rtl::FormStyle style;
    style.clientWidth = 100;
    style.clientHeight = 100;
    rtl::Form form("Pump", rtl::WindowClass{"TPumpForm", nullptr}, style);
    int closes = 0;
    form.onClose = [&](rtl::CloseAction& action) {
        ++closes;
        action = rtl::CloseAction::None;  // refuse, so the test's process goes on
    };
    // The posted close only waits in the queue, so no handler has run until the pump below.
    PostMessageA(form.handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(closes, 0);
    rtl::App().processMessages();
    EXPECT_EQ(closes, 1);
    // A refused close leaves the application running.
    EXPECT_FALSE(rtl::App().terminated());
}

TEST(Application, WaitCursorIsProgramWide) {
    rtl::Screen::setCursor(rtl::Cursor::HourGlass);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    rtl::Screen::setCursor(rtl::Cursor::Default);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
}

}  // namespace
