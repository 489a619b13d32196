/*
 * Finds a font file through fontconfig, opens it with FreeType and renders the printable ASCII
 * characters into memory the font object owns. OfSize does the whole job and closes face and
 * library before it returns, so Glyph and Advance only read stored data. ForCell passes OfSize and
 * Height as callbacks to OpenFontForCell, which settles the size.
 */
#include "raster/coverage_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <strings.h>
#include <cmath>

#include "saver/cell_font.h"
#include "saver/program_error.h"

namespace raster {

namespace {

// Declared before the face in OfSize and so destroyed after it: a face must be closed while its
// library still lives.
struct TFreeTypeLibrary {
  FT_Library Library = nullptr;
  TFreeTypeLibrary() {
    if (FT_Init_FreeType(&Library) != 0) {
      throw saver::TProgramError("cannot start FreeType", saver::StatusFailure);
    }
  }
  ~TFreeTypeLibrary() { FT_Done_FreeType(Library); }
};

struct TFaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using TFaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, TFaceCloser>;

struct TPatternDestroyer {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using TPatternHandle = std::unique_ptr<FcPattern, TPatternDestroyer>;

// The file and index of `face`, when fontconfig has that family (it answers
// every name with some font: only the named family counts).
bool FindFace(const char* face, std::string& file, int& index) {
  TPatternHandle pattern(FcNameParse(reinterpret_cast<const FcChar8*>(face)));
  if (!pattern) {
    return false;
  }
  // Both substitutions must run before FcFontMatch: the first applies the configuration's rules,
  // the second fills in defaults still unset.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const TPatternHandle match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* family = nullptr;
  FcChar8* path = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch ||
      strcasecmp(reinterpret_cast<const char*>(family), face) != 0 ||
      FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch) {
    return false;
  }
  // The string belongs to the match, which is freed on return, so it is copied.
  file = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) {
    index = 0;
  }
  return true;
}

TFaceHandle OpenFace(FT_Library library, const char* face) {
  std::string file;
  int index = 0;
  if (!FindFace(face, file, index) && !FindFace(FallbackFace, file, index)) {
    throw saver::TProgramError(std::string("no font: neither ") + face + " nor " + FallbackFace,
                               saver::StatusFailure);
  }
  FT_Face opened = nullptr;
  if (FT_New_Face(library, file.c_str(), index, &opened) != 0) {
    throw saver::TProgramError("cannot read the font " + file, saver::StatusFailure);
  }
  return TFaceHandle(opened);
}

}  // namespace

TCoverageFont::~TCoverageFont() = default;

// The size is set at 72 dots per inch, where a point is one pixel: 12.5 pixels goes in as 800
// sixty-fourths.
std::unique_ptr<TCoverageFont> TCoverageFont::OfSize(const char* face, double pixels) {
  const TFreeTypeLibrary freetype;
  const TFaceHandle ft = OpenFace(freetype.Library, face);
  // 26.6 fixed point, as FreeType sizes go.
  FT_Set_Char_Size(ft.get(), 0, static_cast<FT_F26Dot6>(std::lround(pixels * 64)), 72, 72);
  std::unique_ptr<TCoverageFont> font(new TCoverageFont);
  const FT_Size_Metrics& metrics = ft->size->metrics;
  // Both round up to whole pixels: an ascender of 705 sixty-fourths gives (705 + 63) >> 6 = 12.
  // The descender is negative below the baseline, hence the minus sign.
  font->FAscent = static_cast<std::int32_t>((metrics.ascender + 63) >> 6);
  font->FDescent = static_cast<std::int32_t>((-metrics.descender + 63) >> 6);
  for (int i = 0; i < Count; ++i) {
    TGlyphCoverage& glyph = font->FGlyphs[i];
    if (FT_Load_Char(ft.get(), static_cast<FT_ULong>(First + i),
                     FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
      // A character that fails to load keeps an empty glyph with no advance.
      continue;
    }
    const FT_GlyphSlot slot = ft->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.Left = slot->bitmap_left;
    glyph.Top = slot->bitmap_top;
    // Rounded to the nearest pixel: 490 sixty-fourths gives 522 >> 6 = 8.
    glyph.Advance = static_cast<std::int32_t>((slot->advance.x + 32) >> 6);
    // Only grey bitmaps are copied; any other kind leaves the glyph without pixels, but its
    // advance still moves the pen.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
      continue;
    }
    glyph.Width = static_cast<std::int32_t>(bitmap.width);
    glyph.Height = static_cast<std::int32_t>(bitmap.rows);
    glyph.Pixels.resize(static_cast<std::size_t>(glyph.Width) * glyph.Height);
    for (std::int32_t y = 0; y < glyph.Height; ++y) {
      // The pitch is the distance in bytes between rows and may exceed the width, so rows are
      // packed one by one.
      const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
      std::copy(row, row + glyph.Width, glyph.Pixels.begin() + y * glyph.Width);
    }
  }
  return font;
}

std::unique_ptr<TCoverageFont> TCoverageFont::ForCell(const char* face, std::int32_t cellHeight) {
  return saver::OpenFontForCell(
      face, cellHeight, [face](double pixels) { return OfSize(face, pixels); },
      [](const std::unique_ptr<TCoverageFont>& font) { return font->Height(); });
}

const TGlyphCoverage& TCoverageFont::Glyph(char c) const {
  // Bytes past 127 miss the range whether char is signed or not: 200 gives -88 or 168.
  const int index = c - First;
  if (index < 0 || index >= Count) {
    return FNone;
  }
  return FGlyphs[index];
}

std::int32_t TCoverageFont::Advance(const std::string& text) const {
  std::int32_t advance = 0;
  for (const char c : text) {
    advance += Glyph(c).Advance;
  }
  return advance;
}

}  // namespace raster
