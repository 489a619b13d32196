/*
 * Converts a colour into the pixel value of a TrueColor visual and into the 16-bit channels Xft
 * wants. The constructor works out each channel's shift and width from the visual's masks once,
 * and Pixel then only shifts and combines them.
 */
#include "x11/pixel_format.h"

#include "saver/program_error.h"

namespace x11 {

TPixelFormat::TPixelFormat(const Visual* visual, int depth) {
  if (visual->c_class != TrueColor) {
    throw saver::TProgramError("the window's visual is not TrueColor", saver::StatusFailure);
  }
  FRed = ChannelOf(visual->red_mask);
  FGreen = ChannelOf(visual->green_mask);
  FBlue = ChannelOf(visual->blue_mask);
  // X depths are at most 32: the shift stays inside unsigned long.
  const unsigned long depthBits = (1ul << depth) - 1;
  // With three 8-bit masks in the low 24 bits, depth 32 gives 0xFF000000 and depth 24 gives 0.
  FOpaque = depthBits & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
}

// Mask 0x07E0 gives shift 5 and 6 bits. The test for zero in the first loop keeps an empty mask
// from looping forever.
TPixelFormat::TChannel TPixelFormat::ChannelOf(unsigned long mask) {
  TChannel channel;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++channel.Shift;
  }
  while ((mask & 1) != 0) {
    mask >>= 1;
    ++channel.Bits;
  }
  return channel;
}

// For 5 bits at shift 11, 0xFF is cut to 0x1F and placed as 0xF800; for 10 bits it is widened to
// 0x3FC.
unsigned long TPixelFormat::Place(std::uint8_t value, TChannel channel) {
  // Channels of other widths than 8 keep the value's top bits.
  const unsigned long scaled = channel.Bits >= 8
                                   ? static_cast<unsigned long>(value) << (channel.Bits - 8)
                                   : static_cast<unsigned long>(value) >> (8 - channel.Bits);
  return scaled << channel.Shift;
}

unsigned long TPixelFormat::Pixel(rain::TColor color) const {
  return Place(rain::RedOf(color), FRed) | Place(rain::GreenOf(color), FGreen) |
         Place(rain::BlueOf(color), FBlue) | FOpaque;
}

XRenderColor TPixelFormat::RenderColor(rain::TColor color) {
  // 0xAB becomes 0xABAB: the full 16-bit range.
  const auto wide = [](std::uint8_t v) { return static_cast<unsigned short>(v * 0x101); };
  return {wide(rain::RedOf(color)), wide(rain::GreenOf(color)), wide(rain::BlueOf(color)), 0xFFFF};
}

}  // namespace x11
