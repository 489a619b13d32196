// The application's default error handler shows a real error box.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "forms/application.h"
#include "settings/registry_error.h"
#include "wine_test_support.h"

namespace {

constexpr const wchar_t* Title = L"Quendix Vimb ScreenSaver";

// The box's icon: the static control that shows one.
HICON BoxIcon(HWND box) {
  HICON found = nullptr;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM result) -> BOOL {
        // The low style bits hold the kind of static control, so the other style flags are masked
        // off before comparing.
        if ((::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
          *reinterpret_cast<HICON*>(result) =
              reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
          // Stops the enumeration at the first icon; without one, found stays null.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

struct TBoxCase {
  const char* Message;
  const wchar_t* Shown;
};

class ErrorBoxTest : public ::testing::TestWithParam<TBoxCase> {};

TEST_P(ErrorBoxTest, ShowsTheMessageWithErrorIconAndOkUnderTheTitle) {
  forms::Application().SetTitle(Title);
  // The box is modal and HandleException returns only once it is answered, so a second thread
  // raises the error while this one inspects the box.
  std::thread raiser([message = GetParam().Message] {
    try {
      throw settings::ERegistryError(message);
    } catch (...) {
      // Takes no argument: it has to be called inside the catch block, while the exception is
      // still the current one.
      forms::Application().HandleException();
    }
  });

  HWND box = wine_testing::WaitForTopWindow(L"#32770", Title, 10000);
  if (box == nullptr) {
    // Destroying a joinable thread would terminate the program, and joining could wait forever on
    // a handler that never returns.
    raiser.detach();
    FAIL() << "no error box";
  }
  wchar_t text[256] = {};
  ::GetDlgItemTextW(box, 0xFFFF, text, 256);
  EXPECT_STREQ(text, GetParam().Shown);

  // One OK button and the system's error icon.
  EXPECT_NE(::GetDlgItem(box, IDOK), nullptr);
  EXPECT_EQ(::GetDlgItem(box, IDCANCEL), nullptr);
  EXPECT_EQ(::GetDlgItem(box, IDNO), nullptr);
  // Two null handles would compare equal below, so the system icon must exist first.
  ASSERT_NE(::LoadIconW(nullptr, IDI_ERROR), nullptr);
  EXPECT_EQ(BoxIcon(box), ::LoadIconW(nullptr, IDI_ERROR));

  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  raiser.join();  // the handler returns after OK: the program goes on
  EXPECT_EQ(::FindWindowW(L"#32770", Title), nullptr);
}

// A message ending in a letter gains a full stop; one ending in a quote mark is shown unchanged.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTest,
    ::testing::Values(TBoxCase{"Failed to create key Settings", L"Failed to create key Settings."},
                      TBoxCase{"Invalid data type for 'Type'", L"Invalid data type for 'Type'"}),
    [](const auto& info) { return "Message" + std::to_string(info.index); });

}  // namespace
