#pragma once

#include <windows.h>

#include "forms/graphics.h"
#include "forms/handles.h"
#include "rain/draw_surface.h"

namespace forms {

// Drawing on a window: brush, font and text flags over the window's own
// drawing context. The context is taken at the first draw and kept (the
// window class has its own context), and the GDI objects are made only when
// a colour or the font changes, so repeated draws create nothing.
class TCanvas final : public rain::IDrawSurface {
 public:
  explicit TCanvas(HWND window) : FWindow(window) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  ~TCanvas() override;

  void SetFont(const TFont& font);

  // The drawing surface the rain uses.
  void SetBrushColor(TColor color) override;
  void SetFontHeight(std::int32_t height) override;
  void SetFontColor(TColor color) override;
  void SetTextFlags(std::uint32_t flags) override { FTextFlags = flags; }
  void FillRect(const rain::TRect& rect) override;
  void TextOut(std::int32_t x, std::int32_t y, char glyph) override;

 private:
  // The window's drawing context with the canvas state applied; throws
  // EFormsError when the system gives none.
  HDC Handle();
  void ApplyFont();

  HWND FWindow;
  TFont FFont;
  TColor FBrushColor = clBtnFace;
  std::uint32_t FTextFlags = 0;

  // Declared so that they go in this order: the font and brush are put back
  // out of the context before they are deleted, and the context goes last.
  unique_window_dc FDC;
  unique_hfont FFontHandle;
  unique_hbrush FBrush;
  unique_selection FFontSelection;
  bool FFontChanged = true;
};

}  // namespace forms
