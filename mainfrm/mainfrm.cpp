#include "mainfrm/mainfrm.h"

#include <vector>

#include "forms/application.h"
#include "forms/registry_key.h"
#include "forms/screen.h"
#include "forms/wide_text.h"
#include "saver/banner.h"
#include "saver/covering_rect.h"
#include "saver/rain_pace.h"
#include "settings/vimb_settings.h"

namespace mainfrm {

namespace {

constexpr std::uint8_t TurkishCharSet = 162;

using saver::BannerSteps;
using saver::TickMs;

}  // namespace

TMainForm::TMainForm() : TForm(L"TMainForm") {
  SetBorderStyle(forms::TBorderStyle::bsNone);
  SetFormStyle(forms::TFormStyle::fsStayOnTop);
  SetCaption(L"Tazel's Morvix");
  SetColor(forms::clBtnFace);
  // The rain's font too: the engine sets its height to the 16-pixel cell.
  SetFont({forms::Widen(saver::RainFontFace), TurkishCharSet, -11, forms::clWindowText, 0});
  SetClientSize(527, 208);
  OnCreate = [this] { FormCreate(); };
  OnKeyDown = [this](forms::TKey& key, forms::TShiftState shift) { FormKeyDown(key, shift); };
  OnMouseDown = [this](forms::TMouseButton button, forms::TShiftState shift, int x, int y) {
    FormMouseDown(button, shift, x, y);
  };
  OnMouseMove = [this](forms::TShiftState shift, int x, int y) { FormMouseMove(shift, x, y); };
  OnPaint = [this] { FormPaint(); };
  OnResize = [this] { FormResize(); };
  OnAppDeactivate = [this] { FormAppDeactivate(); };
  OnDisplayChange = [this] { FormDisplayChange(); };
  OnSysCommand = [this](forms::TSysCommand command, bool& handled) {
    FormSysCommand(command, handled);
  };
  OnDisplayPower = [this](forms::TDisplayPower power) { FormDisplayPower(power); };

  tmTimer.SetEnabled(false);
  tmTimer.SetInterval(TickMs);
  // 20 steps a second on Windows too, not the 16 its default clock gives.
  tmTimer.SetPrecise(true);
  tmTimer.OnTimer = [this] { tmTimerTimer(); };

  Panel1.SetAlign(forms::TAlign::alTop);
  Panel1.SetBounds(0, 0, 527, saver::BannerHeight);
  Panel1.SetColor(forms::clBlack);
  Panel1.SetCaption(forms::Widen(saver::BannerCaption()));
  Panel1.SetFont(
      {L"MS Sans Serif", forms::DefaultCharSet, -saver::BannerFontHeight, forms::clLime, 0});
  Panel1.SetVisible(true);

  forms::TTimer* banner[] = {&Timer2, &Timer3, &Timer4, &Timer5, &Timer6};
  for (std::size_t i = 0; i < BannerSteps.size(); ++i) {
    banner[i]->SetInterval(BannerSteps[i].IntervalMs);
  }
  Timer2.OnTimer = [this] { Timer2Timer(); };
  Timer3.OnTimer = [this] { Timer3Timer(); };
  Timer4.OnTimer = [this] { Timer4Timer(); };
  Timer5.OnTimer = [this] { Timer5Timer(); };
  Timer6.OnTimer = [this] { Timer6Timer(); };
}

void TMainForm::FormCreate() {
  MainIni.emplace(settings::OpenSettingsStore(forms::TRegistryKey::CurrentUser()));
  const settings::TGlyphChoice choice = settings::ChoiceForType(settings::ReadType(*MainIni));
  FRain.SetGlyphSet(settings::GlyphSetFor(choice));
  InitSaver();
}

void TMainForm::InitSaver() {
  FRain.SetTickCount(0);
  FRandom.Seed(rain::TRandomGenerator::ClockSeed());
  // Bound before the bounds change below: its resize already draws.
  FDrawCanvas = &Canvas();
  FRain.SetDrawCanvas(FDrawCanvas);
  CoverMonitors();

  tmTimer.SetInterval(TickMs);
  tmTimer.SetEnabled(true);
  forms::Application().SetCursor(forms::crNone);
}

void TMainForm::CoverMonitors() {
  std::vector<rain::TRect> monitors;
  for (const forms::TMonitor& monitor : forms::Monitors()) {
    monitors.push_back(monitor.BoundsRect);
  }
  const rain::TRect r = saver::CoveringRect(monitors);
  // Raises a resize while the stored area is still the old one (at set-up 0 x 0).
  SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  FRain.SetArea(Width(), Height());
  FRain.ResetGrid(Width(), Height());
}

void TMainForm::FormResize() {
  FRain.ResetGrid(Width(), Height());
}

void TMainForm::FormPaint() {
  if (FDrawCanvas != nullptr) {
    FDrawCanvas->FillRect({0, 0, ClientWidth(), ClientHeight()});
  }
}

void TMainForm::tmTimerTimer() {
  FRain.StepRain();
}

void TMainForm::FormKeyDown(forms::TKey&, forms::TShiftState) {
  Close();
}

void TMainForm::FormMouseDown(forms::TMouseButton, forms::TShiftState, int, int) {
  Close();
}

void TMainForm::FormMouseMove(forms::TShiftState, int X, int Y) {
  if (FMouseStart.MovedAway(X, Y)) {
    Close();
  }
}

// Another program took the foreground: the user's next key would go to it,
// not to the saver, which would then never end. The system's own screen
// savers end here too.
void TMainForm::FormAppDeactivate() {
  // Before the window shows, an error box of set-up may have handed the
  // foreground on as it closed; the window takes it when it shows.
  if (Showing()) {
    Close();
  }
}

// A monitor came or went: cover the new layout, or the desktop shows there.
void TMainForm::FormDisplayChange() {
  // Not after a failed set-up, which left the window at its design size.
  if (FDrawCanvas == nullptr) {
    return;
  }
  CoverMonitors();
  // A monitor that came or went left of or above the others moved the
  // window under a pointer that stayed put: the next position reported has
  // jumped by that monitor's size. The pointer rule starts again from it.
  FMouseStart.Restart();
}

// The idle time came round again while the saver runs: passed on, the
// system would start a second saver over this one.
void TMainForm::FormSysCommand(forms::TSysCommand Command, bool& Handled) {
  if (Command == forms::TSysCommand::scScreenSave) {
    Handled = true;
  }
}

// Nothing is drawn on displays that are off, all night long; the rain goes
// on where it stopped when they light again, or dim. Input still ends the
// saver meanwhile.
void TMainForm::FormDisplayPower(forms::TDisplayPower Power) {
  const bool off = Power == forms::TDisplayPower::dpOff;
  // Off stops a running tick; on or dimmed starts only a tick it stopped.
  if (off ? tmTimer.Enabled() : FRainPaused) {
    FRainPaused = off;
    tmTimer.SetEnabled(!off);
  }
}

void TMainForm::BannerStep(forms::TTimer& timer, std::size_t index) {
  Panel1.SetVisible(BannerSteps[index].Visible);
  timer.SetEnabled(false);
}

void TMainForm::Timer2Timer() {
  BannerStep(Timer2, 0);
}
void TMainForm::Timer3Timer() {
  BannerStep(Timer3, 1);
}
void TMainForm::Timer4Timer() {
  BannerStep(Timer4, 2);
}
void TMainForm::Timer5Timer() {
  BannerStep(Timer5, 3);
}
void TMainForm::Timer6Timer() {
  BannerStep(Timer6, 4);
}

}  // namespace mainfrm
