#pragma once

#include "x11/xlib.h"

#include <chrono>

#include "rain/draw_surface.h"

namespace x11 {

using TClock = std::chrono::steady_clock;

// What the event loop tells the window, each X event already translated.
class IWindowEvents {
 public:
  virtual ~IWindowEvents() = default;

  virtual void Exposed(const rain::TRect& area) = 0;
  virtual void Resized(int width, int height) = 0;
  virtual void KeyPressed(KeySym key) = 0;
  // The window manager's close button (WM_DELETE_WINDOW), or input that
  // ends the saver over every monitor.
  virtual void CloseRequested() = 0;
  virtual void Destroyed() = 0;
  // The clock has reached Deadline().
  virtual void TimeReached(TClock::time_point now) = 0;
  virtual TClock::time_point Deadline() const = 0;
  virtual bool Ended() const = 0;
};

}  // namespace x11
