#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "screen.h"
#include "x_server.h"

namespace x11test {

// A helper program the test runs in the background (a window manager, a
// compositor), with its output in a log; stopped with the test.
class TBackground {
 public:
  TBackground(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
              const std::string& log);
  ~TBackground();
  TBackground(const TBackground&) = delete;
  TBackground& operator=(const TBackground&) = delete;

  bool Running() const;

 private:
  pid_t FPid = -1;
};

// openbox on a display, a light window manager that follows EWMH; ready
// once it names its check window on the root.
class TOpenbox {
 public:
  // `replacing`: takes over from the window manager that runs.
  explicit TOpenbox(const TXServer& x, bool replacing = false);

 private:
  TBackground FProcess;
};

// Xorg with the dummy video driver laid out as two monitors, a 1280 x 1024
// one left of a 1920 x 1080 primary, as scripts/lib/wine.sh starts it for
// the Windows tests (it needs root: Xorg takes a spare VT).
class TTwoMonitorDisplay {
 public:
  TTwoMonitorDisplay();
  ~TTwoMonitorDisplay();
  TTwoMonitorDisplay(const TTwoMonitorDisplay&) = delete;
  TTwoMonitorDisplay& operator=(const TTwoMonitorDisplay&) = delete;

  const std::string& Name() const { return FName; }

 private:
  pid_t FPid = -1;
  std::string FName;
};

// weston with its headless back end and XWayland: a Wayland desktop with
// one output of the given size and an X display for X programs.
class TWeston {
 public:
  TWeston(int width, int height);
  ~TWeston();
  TWeston(const TWeston&) = delete;
  TWeston& operator=(const TWeston&) = delete;

  // XWayland's display, ":N".
  const std::string& XDisplay() const { return FXDisplay; }
  // What a Wayland client of it needs: XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
  std::vector<std::string> WaylandEnvironment() const {
    return {"XDG_RUNTIME_DIR=" + FRuntimeDir, "WAYLAND_DISPLAY=vimb"};
  }
  // The whole output as weston shows it (weston-screenshooter).
  TShot Screenshot() const;

 private:
  std::string FRuntimeDir;
  std::string FXDisplay;
  std::unique_ptr<TBackground> FProcess;
};

}  // namespace x11test
