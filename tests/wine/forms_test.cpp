// The platform layer in-process: the last-chance handler, errors raised in a
// creation handler, and a canvas that draws the rain without making anything.
#include <windows.h>

#include <gtest/gtest.h>

#include "forms/application.h"
#include "forms/errors.h"
#include "rain/rain_engine.h"
#include "tests/allocation_counter.h"
#include "wine_test_support.h"

namespace {

using testing_support::allocations;
using wine_testing::TBoxAnswerer;

constexpr const wchar_t* Title = L"Forms Test";

class TTestForm : public forms::TForm {
 public:
  TTestForm() : TForm(L"TTestForm") {
    SetBorderStyle(forms::TBorderStyle::bsNone);
    SetFont({L"Tahoma", 162, -11, forms::clWindowText, 0});
    SetClientSize(400, 300);
  }
};

class TFailingForm : public TTestForm {
 public:
  TFailingForm() {
    // The constructor only stores the handler. It throws later, while CreateForm is creating the
    // form, so the error meets the creation code and not the constructor's caller.
    OnCreate = [] { throw forms::EFormsError("Not enough timers available"); };
  }
};

class FormsTest : public ::testing::Test {
 protected:
  // The answerers are given this same title, so the box's caption has to match it before an error
  // is raised.
  void SetUp() override { forms::Application().SetTitle(Title); }
};

TEST_F(FormsTest, AnErrorEscapingTheProgramIsShownAndEndsWithStatusOne) {
  // Has to exist before Execute, which does not return until the box has been answered.
  TBoxAnswerer answerer(Title);
  EXPECT_EQ(forms::Application().Execute([] { throw forms::EFormsError("Error creating window"); }),
            1);
  EXPECT_EQ(answerer.Text(), L"Error creating window.");
}

TEST_F(FormsTest, ANormalEndIsStatusZero) {
  EXPECT_EQ(forms::Application().Execute([] {}), 0);
}

TEST_F(FormsTest, AnErrorInTheCreationHandlerIsShownAndTheWindowStays) {
  TBoxAnswerer answerer(Title);
  // Turns true only if CreateForm returns in spite of the throwing handler. Were the error to
  // escape it, created would stay false and Execute would return 1, as in the first test.
  bool created = false;
  EXPECT_EQ(forms::Application().Execute([&] {
    const TFailingForm& form = forms::Application().CreateForm<TFailingForm>();
    created = form.HandleAllocated();
  }),
            0);
  EXPECT_EQ(answerer.Text(), L"Not enough timers available.");
  EXPECT_TRUE(created);
}

TEST_F(FormsTest, RainTicksOnTheCanvasMakeNothing) {
  forms::Application().Execute([] {
    TTestForm& form = forms::Application().CreateForm<TTestForm>();
    form.Show();
    forms::TCanvas& canvas = form.Canvas();
    // A fixed seed keeps the rain the same from run to run.
    rain::TRandomGenerator random(7);
    rain::TRainEngine engine(random);
    engine.SetGlyphSet("01234567890");
    engine.SetDrawCanvas(&canvas);
    engine.SetArea(400, 300);
    engine.ResetGrid(400, 300);
    // One step before the measurement puts the rain's font into the context, and keeps whatever
    // the first drawing has to make out of the count.
    engine.StepRain();

    // The form's own context, with the rain's font in it.
    HDC dc = ::GetDC(form.Handle());
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, face);
    EXPECT_EQ(metrics.tmHeight, 16);
    EXPECT_EQ(metrics.tmCharSet, 162);
    EXPECT_STREQ(face, L"Tahoma");
    // Kept for comparison after the ticks: the same handle then means the rain's font is still
    // selected and was not replaced by a new one.
    HGDIOBJ font = ::GetCurrentObject(dc, OBJ_FONT);

    // Read after the setup and the font queries, so the difference covers the 200 ticks alone.
    const long before = allocations;
    for (int tick = 0; tick < 200; ++tick) {
      engine.StepRain();
    }
    EXPECT_EQ(allocations - before, 0);
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_FONT), font);
    ::ReleaseDC(form.Handle(), dc);
  });
}

}  // namespace
