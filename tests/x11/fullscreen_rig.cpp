// GoogleTest before Xlib, whose macros (None) would rename gtest's names.
#include <gtest/gtest.h>

#include "fullscreen_rig.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace x11test {

// Starts the saver on a test display, finds its window, and measures and drives it for the tests.
// StartFullscreen launches the program and polls AwaitFocusedSaver for the window id that PlaceOf
// and ShownFullScreen can then query. Queries go over the test's own X connection, while Input
// reaches the server from a separate xdotool process started by RunOn.
Window AwaitFocusedSaver(const TXServer& x, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x.Dpy(), &focus, &revert);
    char* name = nullptr;
    // None and PointerRoot are 0 and 1: no window.
    if (focus > PointerRoot && XFetchName(x.Dpy(), focus, &name) && name != nullptr) {
      // The whole title must match; with another window focused, the loop polls again until the
      // deadline.
      const bool saver = std::string(name) == SaverTitle;
      XFree(name);
      if (saver) {
        return focus;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

TPlace PlaceOf(const TXServer& x, Window window) {
  XWindowAttributes attributes;
  // A failed query yields the all-zero place.
  if (XGetWindowAttributes(x.Dpy(), window, &attributes) == 0) {
    return {};
  }
  int left = 0;
  int top = 0;
  Window child = 0;
  // The attributes give a position relative to the parent, which may be a window manager's frame,
  // so the window's own corner (0, 0) is translated to root coordinates.
  XTranslateCoordinates(x.Dpy(), window, x.Root(), 0, 0, &left, &top, &child);
  return {left, top, attributes.width, attributes.height};
}

bool ShownFullScreen(const TXServer& x, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* value = nullptr;
  bool fullscreen = false;
  // The length counts 32-bit units, so up to 64 atoms are read; a window without the property
  // leaves the answer false.
  if (XGetWindowProperty(x.Dpy(), window, XInternAtom(x.Dpy(), "_NET_WM_STATE", False), 0, 64,
                         False, XA_ATOM, &type, &format, &count, &after, &value) == Success &&
      value != nullptr) {
    const Atom wanted = XInternAtom(x.Dpy(), "_NET_WM_STATE_FULLSCREEN", False);
    const auto* atoms = reinterpret_cast<const Atom*>(value);
    // Xlib returns format 32 data as an array of longs, Atom's own size, even where a long has 64
    // bits.
    fullscreen = format == 32 && std::find(atoms, atoms + count, wanted) != atoms + count;
    XFree(value);
  }
  return fullscreen;
}

bool PointerHidden(const TXServer& x) {
  XFixesCursorImage* image = XFixesGetCursorImage(x.Dpy());
  if (image == nullptr) {
    throw std::runtime_error("no cursor image (XFixes)");
  }
  bool hidden = true;
  for (int i = 0; i < image->width * image->height; ++i) {
    // The top byte of each ARGB pixel is its alpha: 0x80000000 gives 0x80, so one such pixel makes
    // the pointer count as shown.
    hidden = hidden && (image->pixels[i] >> 24) == 0;
  }
  XFree(image);
  return hidden;
}

void RunOn(const TXServer& x, const std::string& command) {
  // The shell applies the DISPLAY prefix to the first simple command only: in "a; b", b would not
  // get it.
  if (std::system(("DISPLAY=" + x.Name() + " " + command).c_str()) != 0) {
    throw std::runtime_error("failed on " + x.Name() + ": " + command);
  }
}

void Input(const TXServer& x, const std::string& xdotoolArgs) {
  RunOn(x, "xdotool " + xdotoolArgs);
}

int Uncovered(const TShot& shot) {
  int white = 0;
  for (int y = 0; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      white += IsWhite(shot.At(x, y));
    }
  }
  return white;
}

TRunningSaver StartFullscreen(const TXServer& x, const std::vector<std::string>& moreArgs) {
  using namespace std::chrono_literals;
  std::vector<std::string> args{"--fullscreen"};
  args.insert(args.end(), moreArgs.begin(), moreArgs.end());
  TRunningSaver saver{std::make_unique<TProgram>(
      args, std::vector<std::string>{"DISPLAY=" + x.Name(), "XSCREENSAVER_WINDOW"})};
  saver.Id = AwaitFocusedSaver(x, 5000ms);
  if (saver.Id == 0) {
    throw std::runtime_error("no window of vimb --fullscreen took the focus; " +
                             saver.Program->Stderr());
  }
  // Past its set-up: it has seen where the pointer stands.
  std::this_thread::sleep_for(300ms);
  return saver;
}

void ExpectEndsOnlyOnSaverInput(TProgram& vimb, const TXServer& x, const TInputCase& input) {
  using namespace std::chrono_literals;
  Input(x, input.Xdotool);
  if (!input.Ends) {
    // Staying alive can only be shown by waiting, so such a case takes the full 700 ms when it
    // passes.
    EXPECT_FALSE(vimb.WaitEnd(700ms)) << "ended";
    return;
  }
  const auto end = vimb.WaitEnd(1000ms);
  // Guards the dereferences below; a failed ASSERT leaves this function only, and the calling test
  // goes on.
  ASSERT_TRUE(end) << "still running";
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0);
  EXPECT_EQ(vimb.Stderr(), "");
}

}  // namespace x11test
