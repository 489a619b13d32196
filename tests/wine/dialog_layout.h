#pragma once

#include <windows.h>

namespace wine_testing {

// Where everything of the settings dialog lies when it is laid out for a
// DPI: in proportion to its 96-DPI design, rounded half away from zero.
struct TDialogLayout {
  SIZE Client;
  int LabelHeight;
  RECT Group;
  RECT Ok;
  RECT Cancel;
  int FontHeight;
};

inline const TDialogLayout DialogAt96{
    {201, 140}, 13, {8, 19, 193, 100}, {8, 106, 98, 131}, {103, 106, 193, 131}, -11};
inline const TDialogLayout DialogAt144{
    {302, 210}, 20, {12, 29, 290, 151}, {12, 159, 147, 197}, {155, 159, 290, 197}, -17};
inline const TDialogLayout DialogAt192{
    {402, 280}, 26, {16, 38, 386, 200}, {16, 212, 196, 262}, {206, 212, 386, 262}, -22};

// The window's rectangle in its parent's client pixels.
inline RECT PlaceIn(HWND parent, HWND window) {
  RECT rect;
  ::GetWindowRect(window, &rect);
  ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace wine_testing
