// Entry point of vimb.scr: the system starts it with a mode switch.
#include <windows.h>

#include "app/command_line.h"
#include "forms/application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  forms::TApplication& application = forms::Application();
  application.SetTitle(L"Quendix Vimb ScreenSaver");

  // The raw line, split by the program's own rules rather than the C runtime's.
  const app::TMode mode = app::ChooseMode(app::SplitCommandLine(::GetCommandLineW()));
  // The saver window and the settings dialog are still to come: until then
  // every mode ends here, with status 0.
  static_cast<void>(mode);
  return 0;
}
