#include "x11/error_trap.h"

#include <cstdio>
#include <cstdlib>

#include "x11/failure_report.h"

namespace x11 {

namespace {

// Xlib's handlers are plain functions: their state is the process's.
struct TTrapState {
  Display* Dpy = nullptr;
  bool Recorded = false;
  bool Ignoring = false;
  // An error came while ignoring them.
  bool QuietFailed = false;
  char Text[320] = {};
};
TTrapState Trap;

int RecordError(Display* display, XErrorEvent* error) {
  if (Trap.Ignoring) {
    Trap.QuietFailed = true;
    return 0;
  }
  if (Trap.Recorded) {
    return 0;
  }
  char what[200] = {};
  XGetErrorText(display, error->error_code, what, sizeof what);
  std::snprintf(Trap.Text, sizeof Trap.Text, "X error: %s (request %d.%d, resource 0x%lx)", what,
                error->request_code, error->minor_code, error->resourceid);
  Trap.Recorded = true;
  return 0;
}

// Xlib ends the process when this returns, and no exception may unwind
// through it: the display is gone, so this is the program's end.
int LostDisplay(Display*) {
  ReportFailure("lost the connection to the X display");
  std::_Exit(1);
}

}  // namespace

TErrorTrap::TErrorTrap(Display* display) {
  Trap = {};
  Trap.Dpy = display;
  XSetErrorHandler(RecordError);
  XSetIOErrorHandler(LostDisplay);
}

TErrorTrap::~TErrorTrap() {
  // Whatever is still in flight when the program ends is its own teardown.
  Trap.Ignoring = true;
}

std::optional<std::string> TErrorTrap::Take() {
  if (!Trap.Recorded) {
    return std::nullopt;
  }
  Trap.Recorded = false;
  return std::string(Trap.Text);
}

void TErrorTrap::WindowGone() {
  Trap.Ignoring = true;
}

bool TErrorTrap::WindowExists(Window window) {
  XWindowAttributes attributes;
  Status found = 0;
  const bool noError =
      Quietly([&] { found = XGetWindowAttributes(Trap.Dpy, window, &attributes); });
  return noError && found != 0;
}

bool TErrorTrap::BeginQuiet() {
  XSync(Trap.Dpy, False);
  const bool wasIgnoring = Trap.Ignoring;
  Trap.Ignoring = true;
  Trap.QuietFailed = false;
  return wasIgnoring;
}

bool TErrorTrap::EndQuiet(bool wasIgnoring) {
  XSync(Trap.Dpy, False);
  Trap.Ignoring = wasIgnoring;
  return !Trap.QuietFailed;
}

}  // namespace x11
