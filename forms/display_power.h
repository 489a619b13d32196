#pragma once

#include <windows.h>

#include <optional>

#include "forms/events.h"
#include "forms/handles.h"

namespace forms {

// The calls that ask the system to tell a window when the displays turn
// off, on or dim, and stop it; the test in the process replaces them to
// watch them (Wine never tells).
struct TPowerNotificationCalls {
  HPOWERNOTIFY(WINAPI* Register)(HANDLE recipient, LPCGUID setting, DWORD flags);
  BOOL(WINAPI* Unregister)(HPOWERNOTIFY notification);
};
TPowerNotificationCalls& PowerNotificationCalls();

// GUID_CONSOLE_DISPLAY_STATE: the displays of the session's console.
inline constexpr GUID ConsoleDisplayState{
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

void UnregisterPowerNotification(HPOWERNOTIFY notification);
using unique_power_notification = unique_handle<HPOWERNOTIFY, UnregisterPowerNotification>;

// `window` hears WM_POWERBROADCAST when the displays turn off, on or dim,
// until the result goes; empty when the system refuses (the window then
// simply never hears of it).
unique_power_notification NotifyDisplayPower(HWND window);

// The displays' new state, when a WM_POWERBROADCAST tells of one.
std::optional<TDisplayPower> DisplayPowerOf(WPARAM wParam, LPARAM lParam);

}  // namespace forms
