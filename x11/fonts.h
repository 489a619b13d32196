#pragma once

#include "x11/xlib.h"

#include <cstdint>
#include <string>

#include "x11/handles.h"

namespace x11 {

// The font every face falls back to: the sans-serif the package depends on.
inline constexpr const char* FallbackFace = "DejaVu Sans";

// `face` where fontconfig has it, else the fallback, with its whole height
// (ascent plus descent) at most `cellHeight` pixels: what a positive font
// height means on Windows.
TXftFontHandle OpenFontForCell(Display* display, int screen, const char* face,
                               std::int32_t cellHeight);

// `face` (or the fallback) with characters `pixels` high: what a negative
// font height means on Windows.
TXftFontHandle OpenFontOfSize(Display* display, int screen, const char* face, double pixels);

// A UTF-8 text as Xft takes it.
inline const FcChar8* Utf8(const std::string& text) {
  return reinterpret_cast<const FcChar8*>(text.data());
}

}  // namespace x11
