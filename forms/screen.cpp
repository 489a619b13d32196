/*
 * Asks Windows for the monitors' bounds and the primary monitor's DPI, keeping no copy between
 * calls.
 */
#include "forms/screen.h"

#include <windows.h>

#include <shellscalingapi.h>

namespace forms {

std::vector<TMonitor> Monitors() {
  std::vector<TMonitor> monitors;
  ::EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
        MONITORINFO info{};
        // GetMonitorInfoW fails unless the size is filled in first.
        info.cbSize = sizeof info;
        if (::GetMonitorInfoW(monitor, &info)) {
          const RECT& r = info.rcMonitor;
          reinterpret_cast<std::vector<TMonitor>*>(list)->push_back(
              {{r.left, r.top, r.right, r.bottom}});
        }
        // Keeps the enumeration going, so a monitor that gives no details is merely left out.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

int PrimaryMonitorDpi() {
  // The primary monitor's top left corner is the origin of the virtual screen.
  HMONITOR primary = ::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  UINT x = 96;
  UINT y = 96;
  if (FAILED(::GetDpiForMonitor(primary, MDT_EFFECTIVE_DPI, &x, &y))) {
    return 96;
  }
  return static_cast<int>(y);
}

}  // namespace forms
