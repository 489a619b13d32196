/*
 * Turns the X server's damage reports into a list of tick times. Read drains the event queue into
 * Take, which carries the last column and the turn count from one report to the next, so reports
 * must be taken in the order they came. WaitForTicks repeats Read until enough ticks are listed.
 */
#include "tick_log.h"

#include <poll.h>

#include <algorithm>
#include <stdexcept>

namespace x11test {

namespace {

constexpr int CellW = 12;
constexpr int CellH = 16;

}  // namespace

std::uint32_t ServerMs(std::chrono::steady_clock::time_point t) {
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

std::chrono::steady_clock::time_point ServerTime(std::uint32_t ms) {
  const auto now = std::chrono::steady_clock::now();
  // The signed difference survives the wrap: a stamp of 4294967290 read at 10 gives -16, so 16 ms
  // ago.
  return now + std::chrono::milliseconds(static_cast<std::int32_t>(ms - ServerMs(now)));
}

TTickLog::TTickLog(Display* display, Window window, int top) : FDisplay(display), FTop(top) {
  int errorBase = 0;
  if (!XDamageQueryExtension(display, &FEventBase, &errorBase)) {
    throw std::runtime_error("the X server has no DAMAGE extension");
  }
  // Raw rectangles report each draw separately; merged areas would hide the columns' order.
  FDamage = XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, False);
}

TTickLog::~TTickLog() {
  XDamageDestroy(FDisplay, FDamage);
  XSync(FDisplay, False);
}

void TTickLog::Read(std::chrono::milliseconds wait) {
  // Events already in Xlib's queue would not wake poll, so it runs only when that queue is empty.
  if (XPending(FDisplay) == 0) {
    pollfd connection{ConnectionNumber(FDisplay), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(wait.count()));
  }
  while (XPending(FDisplay) > 0) {
    XEvent event;
    XNextEvent(FDisplay, &event);
    if (event.type == FEventBase + XDamageNotify) {
      Take(reinterpret_cast<const XDamageNotifyEvent&>(event));
    }
  }
}

bool TTickLog::WaitForTicks(std::size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (FTicks.size() < count) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return false;
    }
    Read(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now),
                  std::chrono::milliseconds(100)));
  }
  return true;
}

void TTickLog::Take(const XDamageNotifyEvent& event) {
  const XRectangle& area = event.area;
  if (area.y < FTop || area.width > CellW || area.height > CellH) {
    return;
  }
  const int column = area.x / CellW;
  // The first draw opens tick one. Columns 3, 9, 1, 7, 0 turn back at 1 (the second half) and at
  // 0, which opens tick two.
  if (FLastColumn < 0) {
    FTicks.push_back(static_cast<std::uint32_t>(event.timestamp));
  } else if (column < FLastColumn) {
    // The second turn of each pair starts the next tick.
    if (++FTurns % 2 == 0) {
      FTicks.push_back(static_cast<std::uint32_t>(event.timestamp));
    }
  }
  FLastColumn = column;
}

}  // namespace x11test
