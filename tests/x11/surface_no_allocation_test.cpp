// A tick on the real X surface allocates nothing of its own (no operator
// new), and leaves nothing allocated behind: this binary also counts every
// malloc and free of the process, Xlib's and Xft's included, by standing in
// for glibc's and passing each call on. Xlib itself makes a round trip every
// 65,536 requests or so to keep its request numbers in step (about every
// 100 ticks), and libxcb allocates that reply and frees it at once: hence
// the balance, not the count. Not built with the sanitizers, which put
// allocators of their own in the same place.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#include "rain/rain_engine.h"
#include "tests/allocation_counter.h"
#include "x11/rain_surface.h"
#include "x11/xlib.h"
#include "x_server.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

// Blocks taken minus blocks given back.
std::atomic<long> Outstanding{0};

void* malloc(std::size_t size) {
  ++Outstanding;
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  ++Outstanding;
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  if (p == nullptr) {
    ++Outstanding;
  }
  return __libc_realloc(p, size);
}
void free(void* p) {
  if (p != nullptr) {
    --Outstanding;
  }
  __libc_free(p);
}
}

namespace {

TEST(RainSurface, TicksAllocateNothingOfTheirOwnAndKeepNothing) {
  x11test::TXServer x(1920, 1080);
  Display* display = x.Dpy();
  XWindowAttributes attributes;
  XGetWindowAttributes(display, x.Root(), &attributes);
  const x11::TDrawTarget target{
      x.Root(), attributes.visual, attributes.depth, attributes.colormap, 0, 1920, 1080};
  for (const char* glyphs : {"010", "01234567890"}) {
    x11::TRainSurface surface(display, target, "Tahoma");
    rain::TRandomGenerator random(7);
    rain::TRainEngine engine(random);
    engine.SetGlyphSet(glyphs);
    engine.SetDrawCanvas(&surface);
    engine.SetArea(1920, 1080);
    engine.ResetGrid(1920, 1080);
    XSync(display, False);

    const long newsBefore = testing_support::allocations.load();
    const long outstandingBefore = Outstanding.load();
    for (int tick = 0; tick < 400; ++tick) {
      engine.StepRain();
      XFlush(display);
    }
    XSync(display, False);
    EXPECT_EQ(testing_support::allocations.load() - newsBefore, 0) << glyphs;
    EXPECT_LE(Outstanding.load() - outstandingBefore, 0) << glyphs;
  }
}

}  // namespace
