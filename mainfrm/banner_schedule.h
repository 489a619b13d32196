#pragma once

#include <array>
#include <cstdint>

namespace mainfrm {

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

}  // namespace mainfrm
