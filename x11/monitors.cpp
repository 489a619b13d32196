/*
 * Asks the X server, mostly through RandR, where the monitors lie and whether it is XWayland, and
 * has it report layout changes. The queries look for the extension themselves and can run in any
 * order, but TakeMonitorEvent needs the event base that WatchMonitors returned. No layout is
 * cached, so the monitors must be read again after a change.
 */
#include "x11/monitors.h"

#include <X11/extensions/Xrandr.h>

#include <string_view>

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
      // Right and bottom are exclusive: a monitor at x 1920, 1280 wide, spans 1920 to 3200.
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

bool OnXWayland(Display* display) {
  int opcode = 0;
  int eventBase = 0;
  int errorBase = 0;
  if (XQueryExtension(display, "XWAYLAND", &opcode, &eventBase, &errorBase)) {
    return true;
  }
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) {
    return false;
  }
  bool xwayland = false;
  // The "Current" call returns what the server already knows, without the slow probing of outputs
  // that the plain one may set off.
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  for (int i = 0; resources != nullptr && i < resources->noutput && !xwayland; ++i) {
    if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i])) {
      xwayland = std::string_view(output->name, output->nameLen).starts_with("XWAYLAND");
      XRRFreeOutputInfo(output);
    }
  }
  if (resources != nullptr) {
    XRRFreeScreenResources(resources);
  }
  return xwayland;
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

// A base of -1, from a server without RandR, matches no event. RRNotify covers both the CRTC and
// the output changes. The update refreshes Xlib's own screen size, which ReadMonitors falls back
// on through DisplayWidth and DisplayHeight.
bool TakeMonitorEvent(XEvent& event, int randrEventBase) {
  if (randrEventBase < 0 || (event.type != randrEventBase + RRScreenChangeNotify &&
                             event.type != randrEventBase + RRNotify)) {
    return false;
  }
  XRRUpdateConfiguration(&event);
  return true;
}

}  // namespace x11
