// The settings dialog moved to a monitor of another DPI, in process: the
// system sends WM_DPICHANGED with the rectangle it suggests for the new DPI
// (Wine gives every monitor one DPI and never sends it, so the test does).
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "dialog_layout.h"
#include "settings/settings_form.h"
#include "wine_test_support.h"

namespace {

using wine_testing::DialogAt144;
using wine_testing::DialogAt192;
using wine_testing::DialogAt96;
using wine_testing::PlaceIn;
using TLayout = wine_testing::TDialogLayout;

struct TDpiStep {
  UINT Dpi;
  const TLayout* Expected;
};

struct TDpiCase {
  const char* Name;
  std::vector<TDpiStep> Steps;  // from 96 DPI, one change after another
  friend void PrintTo(const TDpiCase& c, std::ostream* os) { *os << c.Name; }
};

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The rectangle the system suggests: the frame for the client size the
// dialog has at `dpi`, where the window's top-left corner is now.
RECT Suggested(HWND window, const TLayout& layout, UINT dpi) {
  RECT frame{0, 0, layout.Client.cx, layout.Client.cy};
  ::AdjustWindowRectExForDpi(&frame, ::GetWindowLongW(window, GWL_STYLE), FALSE,
                             ::GetWindowLongW(window, GWL_EXSTYLE), dpi);
  RECT now;
  ::GetWindowRect(window, &now);
  ::OffsetRect(&frame, now.left - frame.left, now.top - frame.top);
  return frame;
}

class DialogDpiTest : public ::testing::TestWithParam<TDpiCase> {
 protected:
  void SetUp() override {
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    wine_testing::DeleteCompanyKey();
  }
  void TearDown() override { wine_testing::DeleteCompanyKey(); }
};

TEST_P(DialogDpiTest, TakesTheSuggestedFrameAndLaysOutForTheNewDpi) {
  settings::TSettingsForm form;
  form.Create(nullptr);
  HWND dialog = form.Handle();
  ASSERT_NE(dialog, nullptr);

  for (const TDpiStep& step : GetParam().Steps) {
    SCOPED_TRACE(step.Dpi);
    const TLayout& layout = *step.Expected;
    RECT suggested = Suggested(dialog, layout, step.Dpi);
    ::SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(step.Dpi, step.Dpi),
                   reinterpret_cast<LPARAM>(&suggested));

    RECT frame;
    ::GetWindowRect(dialog, &frame);
    EXPECT_TRUE(::EqualRect(&frame, &suggested));
    // At least the dialog's client size for the DPI: Windows scales the
    // frame of a per-monitor window with its DPI, Wine keeps it thin.
    RECT client;
    ::GetClientRect(dialog, &client);
    EXPECT_GE(client.right, layout.Client.cx);
    EXPECT_GE(client.bottom, layout.Client.cy);

    const RECT label = PlaceIn(dialog, form.Label7.Handle());
    const RECT group = PlaceIn(dialog, form.RadioGroup1.Handle());
    const RECT ok = PlaceIn(dialog, form.BitBtn1.Handle());
    const RECT cancel = PlaceIn(dialog, form.BitBtn2.Handle());
    for (const RECT& control : {label, group, ok, cancel}) {
      EXPECT_TRUE(Inside(control, client));
    }
    EXPECT_EQ(label.right - label.left, client.right);
    EXPECT_EQ(label.bottom - label.top, layout.LabelHeight);
    EXPECT_TRUE(::EqualRect(&group, &layout.Group));
    EXPECT_TRUE(::EqualRect(&ok, &layout.Ok));
    EXPECT_TRUE(::EqualRect(&cancel, &layout.Cancel));

    // The radio buttons: inside their frame, in the new font.
    RECT groupClient;
    ::GetClientRect(form.RadioGroup1.Handle(), &groupClient);
    int buttons = 0;
    for (HWND b = ::FindWindowExW(form.RadioGroup1.Handle(), nullptr, L"BUTTON", nullptr);
         b != nullptr; b = ::FindWindowExW(form.RadioGroup1.Handle(), b, L"BUTTON", nullptr)) {
      ++buttons;
      EXPECT_TRUE(Inside(PlaceIn(form.RadioGroup1.Handle(), b), groupClient));
      LOGFONTW font{};
      ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(b, WM_GETFONT, 0, 0)), sizeof font,
                   &font);
      EXPECT_EQ(font.lfHeight, layout.FontHeight);
    }
    EXPECT_EQ(buttons, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DialogDpiTest,
    ::testing::Values(TDpiCase{"From96To144", {{144, &DialogAt144}}},
                      TDpiCase{"From144To96", {{144, &DialogAt144}, {96, &DialogAt96}}},
                      TDpiCase{"From96To192", {{192, &DialogAt192}}},
                      TDpiCase{"From192To144", {{192, &DialogAt192}, {144, &DialogAt144}}}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
