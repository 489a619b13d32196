#include "wayland/layout_surface.h"

#include <algorithm>
#include <limits>

#include "rain/rain_engine.h"
#include "saver/banner.h"
#include "saver/covering_rect.h"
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

rain::TRect TLayoutSurface::SetViews(std::vector<TOutputView*> views) {
  // The layout stretched by the largest scale among the outputs: each
  // output's picture, at its own scale, then fits in its place and no two
  // overlap (a lower scale leaves part of its place unseen).
  FStretch = 1;
  for (const TOutputView* view : views) {
    if (const TOutput* output = view->Output()) {
      const std::int32_t width = output->Logical.Right - output->Logical.Left;
      const std::int32_t height = output->Logical.Bottom - output->Logical.Top;
      if (width > 0 && height > 0) {
        FStretch = std::max({FStretch, (view->Width() + width - 1) / width,
                             (view->Height() + height - 1) / height});
      }
    }
  }
  FOriginX = 0;
  FOriginY = 0;
  FViews.clear();
  std::vector<rain::TRect> places;
  for (TOutputView* view : views) {
    places.push_back(PlaceOf(*view));
  }
  const rain::TRect cover = saver::CoveringRect(places);
  FOriginX = cover.Left;
  FOriginY = cover.Top;
  for (TOutputView* view : views) {
    FViews.push_back({view, PlaceOf(*view)});
  }
  const rain::TRect picture{0, 0, cover.Right - cover.Left, cover.Bottom - cover.Top};
  // A view new or resized shows black where the others show the rain.
  FMemo.Reset(picture.Right, picture.Bottom);
  return picture;
}

rain::TRect TLayoutSurface::PlaceOf(const TOutputView& view) const {
  const std::int32_t left = view.LayoutLeft() * FStretch - FOriginX;
  const std::int32_t top = view.LayoutTop() * FStretch - FOriginY;
  return {left, top, left + view.Width(), top + view.Height()};
}

void TLayoutSurface::SetFontHeight(std::int32_t height) {
  if (height != FRainFontHeight) {
    FAtlas.reset();
    FRainFont = raster::TCoverageFont::ForCell(saver::RainFontFace, height);
    FAtlas = std::make_unique<raster::TToneAtlas>(*FRainFont, rain::TRainEngine::CellWidth,
                                                  rain::TRainEngine::CellHeight);
    FRainFontHeight = height;
  }
}

namespace {

// `r` moved by (dx, dy).
rain::TRect Moved(const rain::TRect& r, std::int32_t dx, std::int32_t dy) {
  return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

rain::TRect Intersection(const rain::TRect& a, const rain::TRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

}  // namespace

bool TLayoutSurface::Shown(const rain::TRect& rect) const {
  return std::any_of(FViews.begin(), FViews.end(), [&](const TPlacedView& placed) {
    const rain::TRect& place = placed.Place;
    return rect.Left < place.Right && place.Left < rect.Right && rect.Top < place.Bottom &&
           place.Top < rect.Bottom;
  });
}

void TLayoutSurface::Fill(const rain::TRect& rect, rain::TColor color, const rain::TRect& clip) {
  // Where no output shows it, or a drop's tail blanking a cell already
  // black (it waits on its row): nothing to draw.
  if (!Shown(rect) || !FMemo.FillChanges(Intersection(rect, clip), color)) {
    return;
  }
  for (const TPlacedView& placed : FViews) {
    const rain::TRect& place = placed.Place;
    const rain::TRect area = placed.View->Clipped(Moved(rect, -place.Left, -place.Top),
                                                  Moved(clip, -place.Left, -place.Top));
    if (area.Right > area.Left && area.Bottom > area.Top) {
      placed.View->Picture(area, true).Fill(area, color, area);
      placed.View->Damage(area);
    }
  }
}

void TLayoutSurface::Text(const raster::TCoverageFont& font, const std::string& text,
                          std::int32_t x, std::int32_t top, rain::TColor ink,
                          const rain::TRect& clip) {
  const std::int32_t width = font.Advance(text);
  // Glyphs may reach a little past their advance: damage a margin of a
  // cell's width either side.
  const rain::TRect box{x - font.Height(), top, x + width + font.Height(), top + font.Height()};
  FMemo.Forget(Intersection(box, clip));
  for (const TPlacedView& placed : FViews) {
    const std::int32_t dx = -placed.Place.Left;
    const std::int32_t dy = -placed.Place.Top;
    const rain::TRect area = placed.View->Clipped(Moved(box, dx, dy), Moved(clip, dx, dy));
    if (area.Right <= area.Left || area.Bottom <= area.Top) {
      continue;
    }
    raster::TPixelImage& picture = placed.View->Picture(area, false);
    std::int32_t pen = x + dx;
    for (const char c : text) {
      const raster::TGlyphCoverage& glyph = font.Glyph(c);
      picture.Blend(glyph, pen, top + dy + font.Ascent(), ink, area);
      pen += glyph.Advance;
    }
    placed.View->Damage(area);
  }
}

void TLayoutSurface::FillRect(const rain::TRect& rect) {
  Fill(rect, FBrushColor, {-Far, FRainTop, Far, Far});
}

void TLayoutSurface::TextOut(std::int32_t x, std::int32_t y, char glyph) {
  const rain::TRect clip{-Far, FRainTop, Far, Far};
  raster::TPixelImage entry;
  if (FBrushColor == rain::clBlack && FAtlas->Find(FFontColor, glyph, entry)) {
    // The digit's whole cell, drawn once: only copied here. The rain's
    // draws fill a cell whole or put a digit's box at its top left, so the
    // rest of the cell is black: the draw covers the cell whole, and the
    // buffer need not first be brought up to date there.
    const rain::TRect cell{x, y, x + entry.Width, y + entry.Height};
    // Where no output shows it (drops fall over the unseen part of a
    // scale-1 output's stretched place too), or the same digit in the same
    // tone where it stands already: nothing to draw.
    if (!Shown(cell) || !FMemo.DigitChanges(Intersection(cell, clip), FFontColor, glyph)) {
      return;
    }
    for (const TPlacedView& placed : FViews) {
      const rain::TRect& place = placed.Place;
      const rain::TRect area = placed.View->Clipped(Moved(cell, -place.Left, -place.Top),
                                                    Moved(clip, -place.Left, -place.Top));
      if (area.Right > area.Left && area.Bottom > area.Top) {
        placed.View->Picture(area, true).Put(entry, x - place.Left, y - place.Top, area);
        placed.View->Damage(area);
      }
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
  const std::int32_t x = MiddleOf(width) - FBannerFont->Advance(caption) / 2;
  const std::int32_t top = (saver::BannerHeight - FBannerFont->Height()) / 2;
  Text(*FBannerFont, caption, x, top, rain::clLime, strip);
}

std::int32_t TLayoutSurface::MiddleOf(std::int32_t width) const {
  // The middle of the layout as the outputs lie in it (logical pixels),
  // found in the picture on the output it falls on, at that output's scale.
  std::vector<rain::TRect> outputs;
  for (const TPlacedView& placed : FViews) {
    if (placed.View->Output() != nullptr) {
      outputs.push_back(placed.View->Output()->Logical);
    }
  }
  const rain::TRect layout = saver::CoveringRect(outputs);
  const std::int32_t middle = layout.Left + (layout.Right - layout.Left) / 2;
  for (const TPlacedView& placed : FViews) {
    const TOutput* output = placed.View->Output();
    if (output != nullptr && output->Logical.Left <= middle && middle < output->Logical.Right) {
      const std::int64_t logicalWidth = output->Logical.Right - output->Logical.Left;
      return placed.Place.Left +
             static_cast<std::int32_t>((middle - output->Logical.Left) *
                                       std::int64_t{placed.View->Width()} / logicalWidth);
    }
  }
  // The plain window, or a middle between outputs: the picture's.
  return width / 2;
}

rain::TRect TLayoutSurface::DrawFrameRate(const std::array<std::string, 2>& lines,
                                          std::int32_t height) {
  const std::int32_t width =
      std::max(FReadingFont->Advance(lines[0]), FReadingFont->Advance(lines[1]));
  const saver::TFrameRatePlace place = saver::FrameRatePlace(height, width, FReadingFont->Height());
  Fill(place.Box, rain::clBlack, Everywhere);
  std::int32_t top = place.FirstTop;
  for (const std::string& line : lines) {
    Text(*FReadingFont, line, place.Left, top, rain::clYellow, place.Box);
    top += FReadingFont->Height();
  }
  return place.Box;
}

}  // namespace wayland
