/*
 * Runs the window on one thread of control: X events first, then recorded errors, the hand-off,
 * and the deadlines, and only then sleep. A step that did something starts the pass again, so its
 * requests are sent and its effects seen before the loop can sleep. The full-screen window, where
 * there is one, sees each event before the general handling does.
 */
#include "x11/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "saver/program_error.h"

namespace x11 {

// The size starts as the target's, so a first ConfigureNotify that repeats it causes no Resized
// call.
TEventLoop::TEventLoop(Display* display, const TTargetWindow& window, TErrorTrap& trap,
                       saver::THandOffSignal* handOff)
    : FDisplay(display),
      FWindow(window),
      FTrap(trap),
      FHandOff(handOff),
      FWidth(window.Target().Width),
      FHeight(window.Target().Height),
      FProtocols(XInternAtom(display, "WM_PROTOCOLS", False)) {}

void TEventLoop::Run(IWindowEvents& events) {
  // poll() skips a negative descriptor, so the array keeps two entries even with no hand-off.
  pollfd watched[2] = {{ConnectionNumber(FDisplay), POLLIN, 0},
                       {FHandOff != nullptr ? FHandOff->Fd() : -1, POLLIN, 0}};
  for (;;) {
    // XPending sends what was drawn, then takes in what has arrived.
    while (XPending(FDisplay) > 0) {
      XEvent event;
      XNextEvent(FDisplay, &event);
      Dispatch(event, events);
    }
    // After the events, because reading them is also when Xlib calls the error handler.
    CheckErrors(events);
    if (events.Ended()) {
      return;
    }
    TFullscreenWindow* fullscreen = FWindow.Fullscreen();
    if (FHandOff != nullptr && FHandOff->Take() && fullscreen != nullptr) {
      fullscreen->HandOff();
      continue;  // its requests sent at once
    }
    const TClock::time_point now = TClock::now();
    if (fullscreen != nullptr && now >= fullscreen->Deadline()) {
      // True means the full-screen window wants to end; Ended() is then asked on the next pass.
      if (fullscreen->TimeReached(now)) {
        events.CloseRequested();
      }
      continue;
    }
    if (now >= events.Deadline()) {
      events.TimeReached(now);
      continue;
    }
    TClock::time_point deadline = events.Deadline();
    if (fullscreen != nullptr) {
      deadline = std::min(deadline, fullscreen->Deadline());
    }
    // Rounded up: waking a little early would only spin until the deadline.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    // With 2.3 ms left the timeout is 3. A signal, a timeout and readable input all just begin
    // another pass, which finds out what is due.
    if (poll(watched, 2, static_cast<int>(wait)) < 0 && errno != EINTR) {
      throw saver::TProgramError("poll failed", saver::StatusFailure);
    }
  }
}

void TEventLoop::Dispatch(const XEvent& event, IWindowEvents& events) {
  // An event that does not end the window goes on to the switch, so Expose and ConfigureNotify
  // serve both.
  if (TFullscreenWindow* fullscreen = FWindow.Fullscreen();
      fullscreen != nullptr && fullscreen->EndsOn(event)) {
    events.CloseRequested();
    return;
  }
  const Window target = FWindow.Target().Id;
  switch (event.type) {
    case Expose:
      if (event.xexpose.window == target) {
        // From origin and size to edges: x 10 with width 30 gives left 10, right 40.
        const XExposeEvent& e = event.xexpose;
        events.Exposed({e.x, e.y, e.x + e.width, e.y + e.height});
      }
      break;
    case ConfigureNotify:
      // A mere move also sends ConfigureNotify; only a new size is passed on.
      if (event.xconfigure.window == target &&
          (event.xconfigure.width != FWidth || event.xconfigure.height != FHeight)) {
        FWidth = event.xconfigure.width;
        FHeight = event.xconfigure.height;
        events.Resized(FWidth, FHeight);
      }
      break;
    case KeyPress:
      if (FWindow.IsOwn()) {
        // A copy, since XLookupKeysym takes a non-const event. Index 0 is the unshifted symbol, so
        // Shift with Q gives q.
        XKeyEvent key = event.xkey;
        events.KeyPressed(XLookupKeysym(&key, 0));
      }
      break;
    case ClientMessage:
      if (FWindow.IsOwn() && event.xclient.message_type == FProtocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == FWindow.DeleteMessage()) {
        events.CloseRequested();
      }
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == target) {
        // Before Destroyed(), so that errors from drawing still under way are no longer recorded.
        FTrap.WindowGone();
        events.Destroyed();
      }
      break;
    default:
      break;
  }
}

void TEventLoop::CheckErrors(IWindowEvents& events) {
  const auto error = FTrap.Take();
  if (!error) {
    return;
  }
  // Drawing races the window's end: an error then means the window has gone.
  if (!FTrap.WindowExists(FWindow.Target().Id)) {
    FTrap.WindowGone();
    events.Destroyed();
    return;
  }
  // The window still exists, so its end does not explain the error.
  throw saver::TProgramError(*error, saver::StatusFailure);
}

}  // namespace x11
