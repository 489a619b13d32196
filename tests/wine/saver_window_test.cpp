// The saver window in-process, where the system's own handling of a message
// can be watched: a command the window keeps never reaches it.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "forms/application.h"
#include "mainfrm/mainfrm.h"
#include "wine_test_support.h"

namespace wine_testing {
namespace {

// The system commands the default window procedure was about to carry out:
// it tells a CBT hook of each before it acts (HCBT_SYSCOMMAND).
std::vector<WPARAM> defaultCommands;

LRESULT CALLBACK RecordDefaultCommands(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_SYSCOMMAND) {
    defaultCommands.push_back(wParam & 0xFFF0);
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class TPlainForm : public forms::TForm {
 public:
  TPlainForm() : TForm(L"TPlainForm") { SetClientSize(200, 100); }
};

class SaverWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteCompanyKey();
    defaultCommands.clear();
  }
  void TearDown() override { DeleteCompanyKey(); }
};

// The idle time came round again while the saver runs: the system sends the
// foreground window SC_SCREENSAVE, and the default handling would start a
// second saver over this one. The saver keeps it; a window of ours without
// that handler passes it on, which shows the hook hears what is passed on.
TEST_F(SaverWindowTest, KeepsTheRequestForAScreenSaverFromTheSystem) {
  forms::Application().Execute([] {
    mainfrm::TMainForm& saver = forms::Application().CreateForm<mainfrm::TMainForm>();
    TPlainForm& plain = forms::Application().CreateForm<TPlainForm>();
    saver.Show();
    HHOOK hook =
        ::SetWindowsHookExW(WH_CBT, RecordDefaultCommands, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);

    ::SendMessageW(saver.Handle(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    EXPECT_TRUE(defaultCommands.empty()) << "the saver passed SC_SCREENSAVE on";
    ::SendMessageW(plain.Handle(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    EXPECT_EQ(defaultCommands, std::vector<WPARAM>{SC_SCREENSAVE});

    ::UnhookWindowsHookEx(hook);
    EXPECT_TRUE(::IsWindowVisible(saver.Handle())) << "the saver no longer shows";
  });
}

}  // namespace
}  // namespace wine_testing
