#pragma once

#include <cstdint>
#include <functional>

namespace forms {

// Virtual-key code of a key event (VK_*).
using TKey = std::uint16_t;

using TShiftState = std::uint8_t;
inline constexpr TShiftState ssShift = 1;
inline constexpr TShiftState ssAlt = 2;
inline constexpr TShiftState ssCtrl = 4;
inline constexpr TShiftState ssLeft = 8;
inline constexpr TShiftState ssRight = 16;
inline constexpr TShiftState ssMiddle = 32;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Application-wide pointer shapes: the control's own, or none at all.
enum TCursor : std::int32_t { crNone = -1, crDefault = 0 };

using TNotifyEvent = std::function<void()>;
// The handler may change or clear the key.
using TKeyEvent = std::function<void(TKey& key, TShiftState shift)>;
// X and Y in the control's client pixels.
using TMouseEvent = std::function<void(TMouseButton button, TShiftState shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TShiftState shift, int X, int Y)>;

// A command from the window menu or the system (WM_SYSCOMMAND): only those a
// form of ours acts on are told apart.
enum class TSysCommand { scScreenSave, scOther };
// Set `handled` to keep the command from the system's own handling.
using TSysCommandEvent = std::function<void(TSysCommand command, bool& handled)>;

// The displays turned off, came back on, or dimmed (still showing).
enum class TDisplayPower { dpOff, dpOn, dpDimmed };
using TDisplayPowerEvent = std::function<void(TDisplayPower power)>;

}  // namespace forms
