#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "settings/glyph_choice.h"
#include "settings/registry_key.h"
#include "settings/settings_store.h"

namespace settings {

// Where the one setting lives, under the current user's root.
inline constexpr std::string_view KeyPath = "Software\\Quendix Software\\Vimb Screensaver";
inline constexpr std::string_view Section = "Settings";
inline constexpr std::string_view TypeName = "Type";

// Only the exact text "1" selects Integers; anything else, empty included, is Bits.
TGlyphChoice ChoiceForType(std::string_view storedType);
std::string_view TypeTextFor(TGlyphChoice choice);

// Opens the program's key under `userRoot`, creating it when missing.
TSettingsStore OpenSettingsStore(std::unique_ptr<IRegistryKey> userRoot);

// The stored `Type` text, empty when there is none.
std::string ReadType(TSettingsStore& store);
void WriteType(TSettingsStore& store, TGlyphChoice choice);

}  // namespace settings
