#pragma once

#include <string_view>

namespace settings {

inline constexpr std::string_view BitsGlyphs = "010";
inline constexpr std::string_view IntegerGlyphs = "01234567890";

// Which digits rain; the numbers are the stored codes and the dialog's items.
enum class TGlyphChoice { Bits = 0, Integers = 1 };

std::string_view GlyphSetFor(TGlyphChoice choice);

}  // namespace settings
