#include "x11/monitors.h"

#include <X11/extensions/Xrandr.h>

namespace x11 {

std::vector<rain::TRect> ReadMonitors(Display* display) {
  const Window root = DefaultRootWindow(display);
  std::vector<rain::TRect> monitors;
  int eventBase = 0;
  int errorBase = 0;
  if (XRRQueryExtension(display, &eventBase, &errorBase)) {
    int count = 0;
    XRRMonitorInfo* list = XRRGetMonitors(display, root, True, &count);
    for (int i = 0; i < count; ++i) {
      const XRRMonitorInfo& m = list[i];
      monitors.push_back({m.x, m.y, m.x + m.width, m.y + m.height});
    }
    if (list != nullptr) {
      XRRFreeMonitors(list);
    }
  }
  if (monitors.empty()) {
    const int screen = DefaultScreen(display);
    monitors.push_back({0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
  }
  return monitors;
}

int WatchMonitors(Display* display) {
  int eventBase = 0;
  int errorBase = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) {
    return -1;
  }
  XRRSelectInput(display, DefaultRootWindow(display),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  return eventBase;
}

bool TakeMonitorEvent(XEvent& event, int randrEventBase) {
  if (randrEventBase < 0 || (event.type != randrEventBase + RRScreenChangeNotify &&
                             event.type != randrEventBase + RRNotify)) {
    return false;
  }
  XRRUpdateConfiguration(&event);
  return true;
}

}  // namespace x11
