#include "wayland/layout_surface.h"

#include <algorithm>
#include <limits>

#include "saver/banner.h"
#include "saver/frame_rate.h"
#include "saver/rain_pace.h"

namespace wayland {

namespace {

// The faces the X11 program draws with, the same fallback where fontconfig lacks them.
constexpr const char* BannerFace = "MS Sans Serif";
constexpr const char* ReadingFace = "DejaVu Sans Mono";
constexpr double ReadingPixels = 16;
constexpr std::int32_t FirstRainHeight = 16;
constexpr std::int32_t Far = std::numeric_limits<std::int32_t>::max() / 2;
constexpr rain::TRect Everywhere{-Far, -Far, Far, Far};

}  // namespace

TLayoutSurface::TLayoutSurface()
    : FBannerFont(raster::TCoverageFont::OfSize(BannerFace, saver::BannerFontHeight)),
      FReadingFont(raster::TCoverageFont::OfSize(ReadingFace, ReadingPixels)) {
  SetFontHeight(FirstRainHeight);
}

void TLayoutSurface::SetViews(std::vector<TOutputView*> views, std::int32_t originX,
                              std::int32_t originY) {
  FViews = std::move(views);
  FOriginX = originX;
  FOriginY = originY;
}

rain::TRect TLayoutSurface::PlaceOf(const TOutputView& view) const {
  const std::int32_t left = view.LayoutLeft() - FOriginX;
  const std::int32_t top = view.LayoutTop() - FOriginY;
  return {left, top, left + view.Width(), top + view.Height()};
}

void TLayoutSurface::SetFontHeight(std::int32_t height) {
  if (height != FRainFontHeight) {
    FAtlas.reset();
    FRainFont = raster::TCoverageFont::ForCell(saver::RainFontFace, height);
    FAtlas = std::make_unique<raster::TToneAtlas>(*FRainFont);
    FRainFontHeight = height;
  }
}

void TLayoutSurface::Fill(const rain::TRect& rect, rain::TColor color, const rain::TRect& clip) {
  for (TOutputView* view : FViews) {
    const rain::TRect place = PlaceOf(*view);
    const auto local = [&](const rain::TRect& r) {
      return rain::TRect{r.Left - place.Left, r.Top - place.Top, r.Right - place.Left,
                         r.Bottom - place.Top};
    };
    const rain::TRect localClip = local(clip);
    view->Picture().Fill(local(rect), color, localClip);
    view->Damage(view->Picture().Clipped(local(rect), localClip));
  }
}

void TLayoutSurface::Text(const raster::TCoverageFont& font, const std::string& text,
                          std::int32_t x, std::int32_t top, rain::TColor ink,
                          const rain::TRect& clip) {
  const std::int32_t width = font.Advance(text);
  for (TOutputView* view : FViews) {
    const rain::TRect place = PlaceOf(*view);
    const std::int32_t dx = -place.Left;
    const std::int32_t dy = -place.Top;
    const rain::TRect localClip{clip.Left + dx, clip.Top + dy, clip.Right + dx, clip.Bottom + dy};
    // Glyphs may reach a little past their advance: damage a margin of a
    // cell's width either side.
    const rain::TRect box{x + dx - font.Height(), top + dy, x + dx + width + font.Height(),
                          top + dy + font.Height()};
    if (view->Picture().Clipped(box, localClip).Right <=
        view->Picture().Clipped(box, localClip).Left) {
      continue;
    }
    std::int32_t pen = x + dx;
    for (const char c : text) {
      const raster::TGlyphCoverage& glyph = font.Glyph(c);
      view->Picture().Blend(glyph, pen, top + dy + font.Ascent(), ink, localClip);
      pen += glyph.Advance;
    }
    view->Damage(view->Picture().Clipped(box, localClip));
  }
}

void TLayoutSurface::FillRect(const rain::TRect& rect) {
  Fill(rect, FBrushColor, {-Far, FRainTop, Far, Far});
}

void TLayoutSurface::TextOut(std::int32_t x, std::int32_t y, char glyph) {
  const rain::TRect clip{-Far, FRainTop, Far, Far};
  raster::TPixelImage entry;
  if (FBrushColor == rain::clBlack && FAtlas->Find(FFontColor, glyph, entry)) {
    // The digit on its box, drawn once: only copied here.
    for (TOutputView* view : FViews) {
      const rain::TRect place = PlaceOf(*view);
      const rain::TRect localClip{clip.Left - place.Left, clip.Top - place.Top,
                                  clip.Right - place.Left, clip.Bottom - place.Top};
      view->Picture().Put(entry, x - place.Left, y - place.Top, localClip);
      view->Damage(
          view->Picture().Clipped({x - place.Left, y - place.Top, x - place.Left + entry.Width,
                                   y - place.Top + entry.Height},
                                  localClip));
    }
    return;
  }
  const char text[2] = {glyph, '\0'};
  // The box first, as wide as the glyph's advance and as high as the font.
  Fill({x, y, x + FRainFont->Glyph(glyph).Advance, y + FRainFont->Height()}, FBrushColor, clip);
  Text(*FRainFont, text, x, y, FFontColor, clip);
}

void TLayoutSurface::DrawBanner(std::int32_t width) {
  const rain::TRect strip{0, 0, width, saver::BannerHeight};
  Fill(strip, rain::clBlack, Everywhere);
  const std::string caption = saver::BannerCaption();
  // Centred as the whole line (ascent plus descent), taller than the strip.
  const std::int32_t x = (width - FBannerFont->Advance(caption)) / 2;
  const std::int32_t top = (saver::BannerHeight - FBannerFont->Height()) / 2;
  Text(*FBannerFont, caption, x, top, rain::clLime, strip);
}

void TLayoutSurface::DrawFrameRate(const std::array<std::string, 2>& lines, std::int32_t height) {
  const std::int32_t width =
      std::max(FReadingFont->Advance(lines[0]), FReadingFont->Advance(lines[1]));
  const saver::TFrameRatePlace place = saver::FrameRatePlace(height, width, FReadingFont->Height());
  Fill(place.Box, rain::clBlack, Everywhere);
  std::int32_t top = place.FirstTop;
  for (const std::string& line : lines) {
    Text(*FReadingFont, line, place.Left, top, rain::clYellow, place.Box);
    top += FReadingFont->Height();
  }
}

}  // namespace wayland
