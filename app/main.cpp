// Entry point of vimb.scr: the system starts it with a mode switch.
#include <windows.h>

#include "app/command_line.h"
#include "forms/application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  forms::TApplication& application = forms::Application();
  application.SetTitle(L"Quendix Vimb ScreenSaver");

  // The raw line, split by the program's own rules rather than the C runtime's.
  switch (app::ChooseMode(app::SplitCommandLine(::GetCommandLineW()))) {
    case app::TMode::Saver:     // the saver window runs here
    case app::TMode::Settings:  // the settings dialog runs here
    case app::TMode::None:
      break;
  }
  return 0;
}
