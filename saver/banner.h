#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/build_config.h"

namespace saver {

// The maker's strip across the top of the saver: black, 30 pixels high, the
// whole width, its lime caption centred on that width.
inline constexpr std::int32_t BannerHeight = 30;
// Characters 32 pixels high: taller than the strip, so they are clipped.
inline constexpr std::int32_t BannerFontHeight = 32;

inline std::string BannerCaption() {
  return "< < < " + std::string(app::MakerHost) + " > > >";
}

// The banner's blinks: each step is a one-shot timer counted from the
// window's creation that shows or hides the strip.
struct TBannerStep {
  std::uint32_t IntervalMs;
  bool Visible;
};

inline constexpr std::array<TBannerStep, 5> BannerSteps{{
    {3000, false},
    {3200, true},
    {3500, false},
    {3700, true},
    {4000, false},
}};

// Whether the strip shows `ms` milliseconds after creation: visible from the
// start, then as the last step that has fired says.
constexpr bool BannerVisibleAt(std::uint32_t ms) {
  bool visible = true;
  for (const TBannerStep& step : BannerSteps) {
    if (step.IntervalMs <= ms) {
      visible = step.Visible;
    }
  }
  return visible;
}

}  // namespace saver
