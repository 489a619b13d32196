/*
 * Registers a window for changes of the console display's power state and decodes the messages
 * that follow. Registering and unregistering go through one shared table of calls, so an entry
 * replaced there affects later uses of both.
 */
#include "forms/display_power.h"

#include <cstring>

namespace forms {

TPowerNotificationCalls& PowerNotificationCalls() {
  static TPowerNotificationCalls calls{::RegisterPowerSettingNotification,
                                       ::UnregisterPowerSettingNotification};
  return calls;
}

void UnregisterPowerNotification(HPOWERNOTIFY notification) {
  PowerNotificationCalls().Unregister(notification);
}

unique_power_notification NotifyDisplayPower(HWND window) {
  return unique_power_notification(
      PowerNotificationCalls().Register(window, &ConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE));
}

std::optional<TDisplayPower> DisplayPowerOf(WPARAM wParam, LPARAM lParam) {
  if (wParam != PBT_POWERSETTINGCHANGE || lParam == 0) {
    return std::nullopt;
  }
  const auto& setting = *reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
  // The setting and its length are checked before the data is read as a DWORD.
  if (!::IsEqualGUID(setting.PowerSetting, ConsoleDisplayState) ||
      setting.DataLength < sizeof(DWORD)) {
    return std::nullopt;
  }
  DWORD state;
  // Data is a byte array with no promise of DWORD alignment, hence the copy.
  std::memcpy(&state, setting.Data, sizeof state);
  switch (state) {
    case 0:
      return TDisplayPower::dpOff;
    case 1:
      return TDisplayPower::dpOn;
    case 2:
      return TDisplayPower::dpDimmed;
    default:
      return std::nullopt;
  }
}

}  // namespace forms
