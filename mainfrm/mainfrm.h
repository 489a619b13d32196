#pragma once

#include <optional>

#include "forms/form.h"
#include "forms/panel.h"
#include "forms/timer.h"
#include "rain/rain_engine.h"
#include "rain/random_source.h"
#include "saver/mouse_start.h"
#include "settings/settings_store.h"

namespace mainfrm {

// The saver: one black, borderless, always-on-top window over every monitor
// in which the digits rain, with the maker's banner blinking across the top
// for the first four seconds. The first key, button press or movement of
// more than 10 pixels closes it.
class TMainForm final : public forms::TForm {
 public:
  TMainForm();

  forms::TTimer tmTimer{*this};
  forms::TPanel Panel1{*this};
  forms::TTimer Timer2{*this};
  forms::TTimer Timer3{*this};
  forms::TTimer Timer4{*this};
  forms::TTimer Timer5{*this};
  forms::TTimer Timer6{*this};

  void FormCreate();
  void FormResize();
  void FormPaint();
  void FormKeyDown(forms::TKey& Key, forms::TShiftState Shift);
  void FormMouseDown(forms::TMouseButton Button, forms::TShiftState Shift, int X, int Y);
  void FormMouseMove(forms::TShiftState Shift, int X, int Y);
  void FormAppDeactivate();
  void FormDisplayChange();
  void FormSysCommand(forms::TSysCommand Command, bool& Handled);
  void FormDisplayPower(forms::TDisplayPower Power);
  void tmTimerTimer();
  void Timer2Timer();
  void Timer3Timer();
  void Timer4Timer();
  void Timer5Timer();
  void Timer6Timer();

 private:
  void InitSaver();
  // Takes the rectangle that covers every monitor, stores it as the rain's
  // area and builds a new grid on it.
  void CoverMonitors();
  // One blink of the banner: the strip as step `index` says, and that
  // step's timer stops, so each fires once.
  void BannerStep(forms::TTimer& timer, std::size_t index);

  // Unbound until set-up succeeds; nothing draws without it.
  forms::TCanvas* FDrawCanvas = nullptr;
  rain::TRandomGenerator FRandom{0};
  rain::TRainEngine FRain{FRandom};
  saver::TMouseStart FMouseStart;
  // The tick stopped because the displays went off, to go on when they light.
  bool FRainPaused = false;
  // Opened at creation and kept for the life of the program.
  std::optional<settings::TSettingsStore> MainIni;
};

}  // namespace mainfrm
