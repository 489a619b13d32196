#pragma once

// What the tests of `vimb --fullscreen` share: finding its window, where it
// lies, whether the pointer shows, and input through the server's input
// path (XTEST, by xdotool) as a keyboard and a mouse would give it.
#include <X11/Xlib.h>

#include <chrono>
#include <string>

#include "x_server.h"

namespace x11test {

// The program's title, as its windows carry it.
inline constexpr const char* SaverTitle = "Tazel's Morvix";

// The window holding the keyboard focus once it is the program's, or 0
// after `timeout`.
Window AwaitFocusedSaver(const TXServer& x, std::chrono::milliseconds timeout);

struct TPlace {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TPlace&, const TPlace&) = default;
};

// Where a window lies on the root.
TPlace PlaceOf(const TXServer& x, Window window);

// Whether the pointer's current shape has no visible pixel (XFixes).
bool PointerHidden(const TXServer& x);

// Runs a shell command line on the display; throws when it fails.
void RunOn(const TXServer& x, const std::string& command);
// Sends input through xdotool, e.g. "key a", "click 4", "mousemove 10 20".
void Input(const TXServer& x, const std::string& xdotoolArgs);

}  // namespace x11test
