// Holds the X server's saver off (XScreenSaverSuspend), as a video player
// does, for the seconds given, then ends (its connection's end lets go).
// Prints "suspended" once the server has the request.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vimb_x_suspend SECONDS\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("vimb_x_suspend: no display\n", stderr);
    return 1;
  }
  XScreenSaverSuspend(display, True);
  XSync(display, False);
  std::puts("suspended");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[1])));
  XCloseDisplay(display);
  return 0;
}
