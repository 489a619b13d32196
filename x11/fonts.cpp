/*
 * Opens Xft fonts by family name and pixel size, with one fallback face. OpenFontOfSize checks
 * what fontconfig really delivered before accepting it, and OpenFontForCell builds on it to fit a
 * font to a cell's height.
 */
#include "x11/fonts.h"

#include <strings.h>

#include <string>

#include "saver/cell_font.h"
#include "saver/program_error.h"

namespace x11 {

namespace {

TXftFontHandle OpenExact(Display* display, int screen, const char* face, double pixels) {
  // Grey antialiasing only: colour fringes would leave the glyphs' tones.
  XftFont* font = XftFontOpen(display, screen, XFT_FAMILY, XftTypeString, face, XFT_PIXEL_SIZE,
                              XftTypeDouble, pixels, XFT_RGBA, XftTypeInteger, FC_RGBA_NONE,
                              XFT_ANTIALIAS, XftTypeBool, FcTrue, nullptr);
  // The closer carries the display, which XftFontClose needs along with the font.
  return TXftFontHandle(font, TXftFontCloser{display});
}

// Compares the first family name of the opened font, ignoring case; the string belongs to the
// pattern and must not be freed.
bool IsFamily(const XftFont* font, const char* face) {
  FcChar8* family = nullptr;
  return FcPatternGetString(font->pattern, FC_FAMILY, 0, &family) == FcResultMatch &&
         strcasecmp(reinterpret_cast<const char*>(family), face) == 0;
}

}  // namespace

TXftFontHandle OpenFontOfSize(Display* display, int screen, const char* face, double pixels) {
  // fontconfig answers every name with some font: only the named family counts.
  TXftFontHandle font = OpenExact(display, screen, face, pixels);
  if (font && IsFamily(font.get(), face)) {
    return font;
  }
  // The assignment also closes the substitute just turned down. The fallback's own family is not
  // checked, so this fails only when nothing opens.
  font = OpenExact(display, screen, FallbackFace, pixels);
  if (!font) {
    throw saver::TProgramError(std::string("no font: neither ") + face + " nor " + FallbackFace,
                               saver::StatusFailure);
  }
  return font;
}

TXftFontHandle OpenFontForCell(Display* display, int screen, const char* face,
                               std::int32_t cellHeight) {
  // The shared code chooses the size; it gets one callback to open a font at a pixel size and one
  // to measure its whole height.
  return saver::OpenFontForCell(
      face, cellHeight,
      [&](double pixels) { return OpenFontOfSize(display, screen, face, pixels); },
      [](const TXftFontHandle& font) { return font->ascent + font->descent; });
}

}  // namespace x11
