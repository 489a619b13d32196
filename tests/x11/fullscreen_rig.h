#pragma once

// What the tests of `vimb --fullscreen` share: finding its window, where it
// lies, whether the pointer shows, and input through the server's input
// path (XTEST, by xdotool) as a keyboard and a mouse would give it.
#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "program.h"
#include "screen.h"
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

// Whether the window's state (EWMH _NET_WM_STATE) says full screen.
bool ShownFullScreen(const TXServer& x, Window window);

// Whether the pointer's current shape has no visible pixel (XFixes).
bool PointerHidden(const TXServer& x);

// Runs a shell command line on the display; throws when it fails.
void RunOn(const TXServer& x, const std::string& command);
// Sends input through xdotool, e.g. "key a", "click 4", "mousemove 10 20".
void Input(const TXServer& x, const std::string& xdotoolArgs);

// Pixels left white: the tests' roots are white, the saver paints none.
int Uncovered(const TShot& shot);

// Input for the saver, moves relative to where the pointer stood when it
// started, and whether it ends the saver.
struct TInputCase {
  const char* Name;
  const char* Xdotool;
  bool Ends;
};

inline constexpr TInputCase SaverInputs[] = {
    {"Key", "key a", true},
    {"Shift", "key Shift_L", true},
    {"LeftClick", "click 1", true},
    {"RightClick", "click 3", true},
    {"WheelUp", "click 4", true},
    {"WheelDown", "click 5", true},
    {"ElevenRight", "mousemove_relative 11 0", true},
    {"ElevenUp", "mousemove_relative -- 0 -11", true},
    {"TenBothWays", "mousemove_relative 10 10", false},
    {"TenThenBack", "mousemove_relative -- -10 -10 mousemove_relative 10 10", false},
};

// `vimb --fullscreen` running on a display, once its window holds the
// keyboard focus and it has seen where the pointer stands.
struct TRunningSaver {
  std::unique_ptr<TProgram> Program;
  Window Id = 0;
};
// Throws when no window of the program takes the focus within 5 s.
// `moreArgs` follow --fullscreen.
TRunningSaver StartFullscreen(const TXServer& x, const std::vector<std::string>& moreArgs = {});

// Gives the running saver the input and checks that it ends at once with
// status 0, or that it goes on.
void ExpectEndsOnlyOnSaverInput(TProgram& vimb, const TXServer& x, const TInputCase& input);

}  // namespace x11test
