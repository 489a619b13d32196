// A surface drawn straight into its buffers: every shown buffer holds the
// whole current picture (every change made since it was last shown), the
// damage sent with it covers every pixel that differs from the frame before,
// and a buffer is added only while the compositor holds every other one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "raster/buffer_damage.h"
#include "raster/pixel_image.h"

namespace raster {
namespace {

using rain::TRect;

// Pixels of a picture held here.
struct TOwnedImage {
  TOwnedImage(std::int32_t width, std::int32_t height)
      : Pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0),
        Image{Pixels.data(), width, height, width} {}
  std::vector<std::uint32_t> Pixels;
  TPixelImage Image;
};

// How long the compositor holds a shown buffer: until `Holds` more buffers
// have been shown after it (0: it copies the pixels and lets go at once).
struct THoldCase {
  const char* Name;
  std::size_t Holds;
  std::size_t Buffers;  // what the surface then needs
  // Over the first EarlyFrames frames it holds EarlyHolds.
  int EarlyFrames = 0;
  std::size_t EarlyHolds = 0;
};

void PrintTo(const THoldCase& c, std::ostream* os) {
  *os << c.Name;
}

class BufferDamageTest : public ::testing::TestWithParam<THoldCase> {};

TEST_P(BufferDamageTest, EveryShownBufferHoldsTheCurrentPictureAndItsDamageCoversEveryChange) {
  constexpr std::int32_t Width = 130;  // not a whole number of cells
  constexpr std::int32_t Height = 70;
  TBufferDamage damage;
  damage.Reset(Width, Height);
  std::vector<std::unique_ptr<TOwnedImage>> buffers;
  std::vector<bool> busy;
  // The shown buffers the compositor still holds, oldest first.
  std::deque<std::size_t> held;
  std::size_t lastShown = 0;
  TOwnedImage picture(Width, Height);  // what the surface should show
  TOwnedImage onScreen(Width, Height);
  std::mt19937 random(27);
  const auto copy = [&](std::size_t to, std::size_t from, const TRect& rect) {
    EXPECT_EQ(from, lastShown);
    buffers[to]->Image.Copy(buffers[from]->Image, rect);
  };
  const auto drawTarget = [&] {
    const auto add = [&] {
      buffers.push_back(std::make_unique<TOwnedImage>(Width, Height));
      busy.push_back(false);
    };
    const auto drop = [&](std::size_t i) {
      EXPECT_FALSE(busy[i]) << "let go of a buffer the compositor holds";
      EXPECT_NE(i, lastShown) << "let go of the buffer shown last";
      buffers.erase(buffers.begin() + static_cast<std::ptrdiff_t>(i));
      busy.erase(busy.begin() + static_cast<std::ptrdiff_t>(i));
      for (std::size_t& index : held) {
        index -= index > i ? 1 : 0;
      }
      lastShown -= lastShown > i ? 1 : 0;
    };
    const std::size_t index = damage.Draw([&](std::size_t i) { return busy[i]; }, add, drop);
    EXPECT_FALSE(busy[index]) << "drawn into a buffer the compositor holds";
    return index;
  };
  const TRect everywhere{0, 0, Width, Height};
  // An opaque fill, as the rain's cells and boxes.
  const auto fill = [&](const TRect& rect, std::uint32_t colour) {
    const std::size_t index = drawTarget();
    damage.Touch(rect, true, copy);
    buffers[index]->Image.Fill(rect, colour, everywhere);
    picture.Image.Fill(rect, colour, everywhere);
    damage.Damage(rect);
  };
  // A draw that changes what is there, as a glyph blended over the picture.
  const auto blend = [&](const TRect& rect) {
    const std::size_t index = drawTarget();
    damage.Touch(rect, false, copy);
    for (TPixelImage* image : {&buffers[index]->Image, &picture.Image}) {
      const TRect r = image->Clipped(rect, everywhere);
      for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
        for (std::int32_t x = r.Left; x < r.Right; ++x) {
          image->Pixels[y * image->Stride + x] ^= 0x00A5A5A5u;
        }
      }
    }
    damage.Damage(rect);
  };
  // The picture starts black, then gets the saver's first fill.
  fill({0, 0, Width, Height}, rain::clBlack);
  for (int frame = 0; frame < 300; ++frame) {
    // A few small changes, some reaching past the edges, some over whole cells.
    const int changes = static_cast<int>(random() % 5);
    for (int i = 0; i < changes; ++i) {
      const std::int32_t x = static_cast<std::int32_t>(random() % (Width + 20)) - 10;
      const std::int32_t y = static_cast<std::int32_t>(random() % (Height + 20)) - 10;
      const TRect rect{x, y, x + 1 + static_cast<std::int32_t>(random() % 20),
                       y + 1 + static_cast<std::int32_t>(random() % 20)};
      const TRect cell{x / 12 * 12, y / 16 * 16, x / 12 * 12 + 12, y / 16 * 16 + 16};
      switch (random() % 4) {
        case 0:
          fill(rect, 0x010101u * static_cast<std::uint32_t>(1 + random() % 254));
          break;
        case 1:
          fill(cell, 0x010101u * static_cast<std::uint32_t>(1 + random() % 254));
          break;
        case 2:
          blend(rect);
          break;
        default:
          blend(cell);
      }
    }
    if (!damage.Damaged()) {
      continue;
    }
    // Shown: the compositor takes the damaged parts into what it shows.
    const std::size_t drawn = drawTarget();
    std::vector<TRect> sent;
    const std::size_t shown = damage.Show(copy, [&](const TRect& rect) { sent.push_back(rect); });
    ASSERT_EQ(shown, drawn);
    ASSERT_EQ(buffers[shown]->Pixels, picture.Pixels)
        << "frame " << frame << " shows buffer " << shown << " without every change";
    for (const TRect& rect : sent) {
      onScreen.Image.Copy(buffers[shown]->Image, rect);
    }
    ASSERT_EQ(onScreen.Pixels, picture.Pixels)
        << "frame " << frame << ": a change outside the damage sent";
    lastShown = shown;
    busy[shown] = true;
    held.push_back(shown);
    const std::size_t holds =
        frame < GetParam().EarlyFrames ? GetParam().EarlyHolds : GetParam().Holds;
    while (held.size() > holds) {
      busy[held.front()] = false;
      held.pop_front();
    }
  }
  EXPECT_EQ(buffers.size(), GetParam().Buffers);
}

INSTANTIATE_TEST_SUITE_P(Compositors, BufferDamageTest,
                         ::testing::Values(THoldCase{"LetsGoAtOnce", 0, 1},
                                           THoldCase{"HoldsTheShownOne", 1, 2},
                                           THoldCase{"HoldsTheLastTwo", 2, 3},
                                           // The third, unused for a while, is let go.
                                           THoldCase{"HoldsTwoAtFirstThenOne", 1, 2, 50, 2}),
                         [](const auto& info) { return info.param.Name; });

TEST(BufferDamageTest, ANewScaleShowsEverythingAsChangedWithoutACopy) {
  TBufferDamage damage;
  damage.Reset(50, 40);
  std::size_t added = 0;
  int copies = 0;
  const auto copy = [&](std::size_t, std::size_t, const TRect&) { ++copies; };
  const auto draw = [&] {
    return damage.Draw([](std::size_t) { return false; }, [&] { ++added; }, [](std::size_t) {});
  };
  draw();
  damage.Damage({0, 0, 50, 40});
  damage.Show(copy, [](const TRect&) {});
  EXPECT_FALSE(damage.Damaged());
  damage.DamageAll();
  ASSERT_TRUE(damage.Damaged());
  EXPECT_EQ(draw(), 0u);
  std::vector<TRect> sent;
  damage.Show(copy, [&](const TRect& rect) { sent.push_back(rect); });
  // Rows of cells one below the other go as one rectangle.
  EXPECT_EQ(sent, (std::vector<TRect>{{0, 0, 50, 40}}));
  EXPECT_EQ(added, 1u);
  EXPECT_EQ(copies, 0);
}

// A buffer drawn in again while the compositor holds the other lacks the
// cells changed since; one a draw paints over whole is not copied first.
TEST(BufferDamageTest, OnlyCellsNotPaintedOverWholeAreCopiedFromTheShownBuffer) {
  TBufferDamage damage;
  damage.Reset(36, 16);  // three cells
  std::vector<bool> busy;
  std::vector<TRect> copied;
  const auto copy = [&](std::size_t, std::size_t, const TRect& rect) { copied.push_back(rect); };
  const auto draw = [&] {
    return damage.Draw([&](std::size_t i) { return static_cast<bool>(busy[i]); },
                       [&] { busy.push_back(false); }, [](std::size_t) {});
  };
  ASSERT_EQ(draw(), 0u);
  damage.Damage({0, 0, 36, 16});
  damage.Show(copy, [](const TRect&) {});
  busy[0] = true;
  ASSERT_EQ(draw(), 1u);
  damage.Touch({0, 0, 12, 16}, true, copy);   // the first cell painted over whole
  damage.Touch({12, 0, 20, 16}, true, copy);  // part of the second
  damage.Touch({0, 0, 12, 16}, false, copy);  // the first again: up to date already
  EXPECT_EQ(copied, (std::vector<TRect>{{12, 0, 24, 16}}));
  copied.clear();
  damage.Damage({0, 0, 20, 16});
  damage.Show(copy, [](const TRect&) {});
  // The third, untouched, comes with the show.
  EXPECT_EQ(copied, (std::vector<TRect>{{24, 0, 36, 16}}));
}

// A few changed places go as rectangles of their own; past
// MaxDamageRects, as the one box around them all.
TEST(BufferDamageTest, ManyChangedPlacesGoAsTheBoxAroundThem) {
  for (const std::size_t places :
       {TBufferDamage::MaxDamageRects, TBufferDamage::MaxDamageRects + 1}) {
    TBufferDamage damage;
    damage.Reset(12 * 100, 16 * 10);
    damage.Draw([](std::size_t) { return false; }, [] {}, [](std::size_t) {});
    damage.Show([](std::size_t, std::size_t, const TRect&) {}, [](const TRect&) {});
    damage.Draw([](std::size_t) { return false; }, [] {}, [](std::size_t) {});
    std::vector<TRect> changed;
    for (std::size_t i = 0; i < places; ++i) {
      // Apart from each other, across the picture, from column 3 and row 1.
      const auto x = static_cast<std::int32_t>(12 * (3 + 2 * i));
      const auto y = static_cast<std::int32_t>(16 * (1 + i % 3 * 2));
      changed.push_back({x, y, x + 12, y + 16});
      damage.Damage(changed.back());
    }
    std::vector<TRect> sent;
    damage.Show([](std::size_t, std::size_t, const TRect&) {},
                [&](const TRect& rect) { sent.push_back(rect); });
    if (places <= TBufferDamage::MaxDamageRects) {
      std::sort(changed.begin(), changed.end(), [](const TRect& a, const TRect& b) {
        return std::tie(a.Top, a.Left) < std::tie(b.Top, b.Left);
      });
      EXPECT_EQ(sent, changed);
    } else {
      const auto last = static_cast<std::int32_t>(12 * (3 + 2 * (places - 1)));
      EXPECT_EQ(sent, (std::vector<TRect>{{36, 16, last + 12, 16 * 6}}));
    }
  }
}

}  // namespace
}  // namespace raster
