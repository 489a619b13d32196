#pragma once

// Tests on the desktops' own compositors, headless: KDE's KWin and GNOME's
// mutter, each on a private D-Bus session (dbus-run-session) as the sway
// rig's unprivileged test user, in a private runtime folder.
//
//   compositortest::TKWin kwin({.Width = 1280, .Height = 720, .Scale = 1.5});
//   auto vimb = kwin.Start({kwin.UserCopy(VIMB_PROGRAM), "--fullscreen"});
//   swaytest::TPicture shot = kwin.Shot();   // device pixels, 1920 x 1080
//
//   compositortest::TMutter mutter({{1280, 720}, {1024, 768}});
//   auto vimb = mutter.Start({mutter.UserCopy(VIMB_PROGRAM), "--fullscreen"},
//                            {"WAYLAND_DEBUG=1"});
//
// mutter offers no way to read pixels back without GNOME Shell: its tests
// read what it told the client (the protocol log). Neither takes input
// from a test reliably (KWin's fake input loses events; mutter's headless
// seat has no devices): input is tested on sway.
#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sway_rig.h"

namespace compositortest {

using swaytest::TPicture;
using swaytest::TRgb;
using swaytest::TUserProcess;

// A compositor run by dbus-run-session as the test user; stopped, with its
// bus and every client it started, when the object goes.
class TDbusCompositor {
 public:
  ~TDbusCompositor();
  TDbusCompositor(const TDbusCompositor&) = delete;
  TDbusCompositor& operator=(const TDbusCompositor&) = delete;

  const std::string& RuntimeDir() const { return FRuntimeDir; }
  std::string WaylandDisplay() const { return "wayland-vimb"; }
  // HOME, PATH, XDG_RUNTIME_DIR, WAYLAND_DISPLAY and the session bus.
  std::vector<std::string> Environment() const;
  std::string Log() const;

  // A copy of `path` the test user can run, in RuntimeDir().
  std::string UserCopy(const std::string& path) const;
  // Runs `argv` as the test user in the session and waits (at most 20 s);
  // its stdout, or std::runtime_error with its stderr when it fails.
  std::string Run(const std::vector<std::string>& argv) const;
  // Starts `argv` as the test user; `environment` adds NAME=VALUE settings.
  std::unique_ptr<TUserProcess> Start(const std::vector<std::string>& argv,
                                      const std::vector<std::string>& environment = {}) const;

 protected:
  // A private runtime folder owned by the test user; nothing started yet.
  TDbusCompositor();
  // Starts `command` (the compositor, given WaylandDisplay() as its socket)
  // under dbus-run-session with `environment` added; waits until its socket
  // and bus exist. Throws std::runtime_error with its log otherwise.
  void Launch(const std::vector<std::string>& command, const std::vector<std::string>& environment);

 private:
  std::string FRuntimeDir;
  std::string FBusAddress;
  pid_t FPid = -1;
};

struct TKWinOptions {
  // The virtual output's logical size; its device pixels are these times
  // the scale. (KWin renders through llvmpipe here: a larger output makes
  // each screenshot take seconds.)
  int Width = 1280;
  int Height = 720;
  double Scale = 1.5;
};

// kwin_wayland --virtual (Plasma 5.27's compositor) with one output.
class TKWin : public TDbusCompositor {
 public:
  explicit TKWin(const TKWinOptions& options = {});
  // The virtual output's name.
  std::string OutputName() const { return "Virtual-0"; }
  // The output's pixels, device pixels (ScreenShot2's native resolution).
  TPicture Shot() const;
  // Moves the pointer to each point in turn (logical coordinates), through
  // KWin's fake input, then lets the device go. KWin may drop some of the
  // moves: enough to bring the pointer over a surface, not to test input.
  void MovePointer(const std::vector<std::pair<int, int>>& points) const;

 private:
  std::string FScreenshot;
  std::string FPointer;
};

// mutter --headless --wayland --no-x11 with a virtual monitor of each size,
// side by side.
class TMutter : public TDbusCompositor {
 public:
  explicit TMutter(const std::vector<std::pair<int, int>>& monitors);
};

// Another program's surface in one colour (tests/compositors/colour_surface.cpp),
// held while the object lives: a full-screen window (a video player) or a
// panel on the top edge that reserves `PanelHeight` pixels.
class TColourSurface {
 public:
  template <typename TSession>
  static std::unique_ptr<TColourSurface> FullScreen(const TSession& session, const char* rrggbb) {
    return std::make_unique<TColourSurface>(
        session.Start({session.UserCopy(VIMB_COLOUR_SURFACE), "fullscreen", rrggbb}));
  }
  template <typename TSession>
  static std::unique_ptr<TColourSurface> Panel(const TSession& session, const char* rrggbb,
                                               int height) {
    return std::make_unique<TColourSurface>(session.Start(
        {session.UserCopy(VIMB_COLOUR_SURFACE), "panel", rrggbb, std::to_string(height)}));
  }
  // Waits until the compositor has its first coloured buffer.
  explicit TColourSurface(std::unique_ptr<TUserProcess> process);

 private:
  std::unique_ptr<TUserProcess> FProcess;
};

}  // namespace compositortest
