// Entry point of vimb.scr: the system starts it with a mode switch.
#include <windows.h>

#include "app/command_line.h"
#include "forms/application.h"
#include "forms/com_apartment.h"
#include "mainfrm/mainfrm.h"
#include "settings/settings_form.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  forms::TApplication& application = forms::Application();
  application.SetTitle(L"Quendix Vimb ScreenSaver");

  // The raw line, split by the program's own rules rather than the C runtime's.
  const app::TMode mode = app::ChooseMode(app::SplitCommandLine(::GetCommandLineW()));
  return application.Execute([&] {
    switch (mode) {
      case app::TMode::Saver:
        application.CreateForm<mainfrm::TMainForm>();
        application.Run();
        break;
      case app::TMode::Settings: {
        // Its link asks the shell to open the home page.
        const forms::TComApartment com;
        application.CreateForm<settings::TSettingsForm>();
        application.Run();
        break;
      }
      case app::TMode::None:
        break;
    }
  });
}
