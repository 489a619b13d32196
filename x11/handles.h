/*
 * Ties X objects to scopes, so that leaving one, by an exception too, frees what it held. Objects
 * reached by pointer go into a unique_ptr with a matching deleter; those known by a number go into
 * TXidHandle, where id 0 means it holds nothing. The display must stay open until the other
 * handles are gone, since freeing them goes through it.
 */
#pragma once

#include "x11/xlib.h"

#include <memory>
#include <utility>

namespace x11 {

// One owner type per kind of X handle, in the manner of WIL's unique_*:
// move-only, freed once when the owner goes.

struct TDisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using TDisplayHandle = std::unique_ptr<Display, TDisplayCloser>;

// Dpy has to be set along with the font. An empty handle may leave it null, as unique_ptr does not
// call its deleter for a null pointer.
struct TXftFontCloser {
  Display* Dpy = nullptr;
  void operator()(XftFont* font) const { XftFontClose(Dpy, font); }
};
using TXftFontHandle = std::unique_ptr<XftFont, TXftFontCloser>;

struct TXftDrawDestroyer {
  void operator()(XftDraw* draw) const { XftDrawDestroy(draw); }
};
using TXftDrawHandle = std::unique_ptr<XftDraw, TXftDrawDestroyer>;

struct TGCFreer {
  Display* Dpy = nullptr;
  void operator()(GC gc) const { XFreeGC(Dpy, gc); }
};
using TGCHandle = std::unique_ptr<std::remove_pointer_t<GC>, TGCFreer>;

// Server-side resources named by an XID: the id, and the call that frees it.
template <int (*Free)(Display*, XID)>
class TXidHandle {
 public:
  TXidHandle() = default;
  TXidHandle(Display* display, XID id) : FDisplay(display), FId(id) {}
  TXidHandle(TXidHandle&& other) noexcept
      : FDisplay(other.FDisplay), FId(std::exchange(other.FId, 0)) {}
  TXidHandle& operator=(TXidHandle&& other) noexcept {
    // Without this test, moving a handle onto itself would free the id and lose it.
    if (this != &other) {
      Reset();
      FDisplay = other.FDisplay;
      FId = std::exchange(other.FId, 0);
    }
    return *this;
  }
  TXidHandle(const TXidHandle&) = delete;
  TXidHandle& operator=(const TXidHandle&) = delete;
  ~TXidHandle() { Reset(); }

  XID Get() const { return FId; }
  void Reset() {
    if (FId != 0) {
      Free(FDisplay, FId);
      FId = 0;
    }
  }

 private:
  Display* FDisplay = nullptr;
  XID FId = 0;
};

// Inline rather than static: the function is part of the handle's type, which must be the same in
// every file that includes it.
inline int FreePixmap(Display* display, XID pixmap) {
  return XFreePixmap(display, pixmap);
}
inline int DestroyWindow(Display* display, XID window) {
  return XDestroyWindow(display, window);
}
inline int FreeCursor(Display* display, XID cursor) {
  return XFreeCursor(display, cursor);
}

using TPixmapHandle = TXidHandle<FreePixmap>;
using TWindowHandle = TXidHandle<DestroyWindow>;
using TCursorHandle = TXidHandle<FreeCursor>;

}  // namespace x11
