#pragma once

#include <memory>
#include <vector>

#include "raster/cell_memo.h"
#include "raster/coverage_font.h"
#include "raster/tone_atlas.h"
#include "saver/saver_surface.h"
#include "wayland/output_view.h"

namespace wayland {

// The saver's one picture over every view: each draw, in the picture's
// coordinates, lands in every view it overlaps. A view stands in the
// picture at its output's place in the layout stretched by the largest
// output scale, its picture's device pixels one to one, so the rain's cells
// are 12 x 16 device pixels on every output whatever its scale. The banner
// stands centred on the layout. A rain draw that would leave its cell as it
// is (TCellMemo) reaches no view.
class TLayoutSurface final : public saver::ISaverSurface, private rain::IDrawSurface {
 public:
  TLayoutSurface();

  // The views to draw in, laid out in the picture; returns the picture's
  // rectangle, origin top left.
  rain::TRect SetViews(std::vector<TOutputView*> views);
  // Where a view lies in the picture.
  rain::TRect PlaceOf(const TOutputView& view) const;

  rain::IDrawSurface& Rain() override { return *this; }
  void KeepRainBelow(std::int32_t top) override { FRainTop = top; }
  void DrawBanner(std::int32_t width) override;
  rain::TRect DrawFrameRate(const std::array<std::string, 2>& lines, std::int32_t height) override;

 private:
  void SetBrushColor(rain::TColor color) override { FBrushColor = color; }
  void SetFontHeight(std::int32_t height) override;
  void SetFontColor(rain::TColor color) override { FFontColor = color; }
  void SetTextFlags(std::uint32_t) override {}
  void FillRect(const rain::TRect& rect) override;
  void TextOut(std::int32_t x, std::int32_t y, char glyph) override;

  // Where the banner's middle falls in a picture `width` wide: under the
  // middle of the layout.
  std::int32_t MiddleOf(std::int32_t width) const;
  // Whether some view shows part of `rect` (picture coordinates).
  bool Shown(const rain::TRect& rect) const;
  // Fills `rect` (picture coordinates) in every view, within `clip`.
  void Fill(const rain::TRect& rect, rain::TColor color, const rain::TRect& clip);
  // A line of text, its top left at (x, top), over what is there.
  void Text(const raster::TCoverageFont& font, const std::string& text, std::int32_t x,
            std::int32_t top, rain::TColor ink, const rain::TRect& clip);

  struct TPlacedView {
    TOutputView* View;
    rain::TRect Place;  // where it lies in the picture
  };
  std::vector<TPlacedView> FViews;
  raster::TCellMemo FMemo;
  std::int32_t FOriginX = 0;
  std::int32_t FOriginY = 0;
  std::int32_t FStretch = 1;
  std::unique_ptr<raster::TCoverageFont> FRainFont;
  std::int32_t FRainFontHeight = 0;
  std::unique_ptr<raster::TToneAtlas> FAtlas;
  std::unique_ptr<raster::TCoverageFont> FBannerFont;
  std::unique_ptr<raster::TCoverageFont> FReadingFont;
  std::int32_t FRainTop = 0;
  rain::TColor FBrushColor = rain::clBlack;
  rain::TColor FFontColor = rain::clBlack;
};

}  // namespace wayland
