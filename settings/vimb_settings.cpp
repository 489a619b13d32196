/*
 * Ties the one stored setting to the choice of digits, the text that encodes it and the glyphs it
 * selects. ChoiceForType and TypeTextFor must stay inverse, so that a written choice reads back
 * the same.
 */
#include "settings/vimb_settings.h"

namespace settings {

TGlyphChoice ChoiceForType(std::string_view storedType) {
  return storedType == "1" ? TGlyphChoice::Integers : TGlyphChoice::Bits;
}

std::string_view GlyphSetFor(TGlyphChoice choice) {
  return choice == TGlyphChoice::Integers ? IntegerGlyphs : BitsGlyphs;
}

std::string_view TypeTextFor(TGlyphChoice choice) {
  return choice == TGlyphChoice::Integers ? "1" : "0";
}

TSettingsStore OpenSettingsStore(std::unique_ptr<IRegistryKey> userRoot) {
  return TSettingsStore(std::move(userRoot), std::string(KeyPath));
}

std::string ReadType(TSettingsStore& store) {
  // The empty default makes ChoiceForType answer Bits when nothing is stored.
  return store.ReadString(Section, TypeName, "");
}

void WriteType(TSettingsStore& store, TGlyphChoice choice) {
  store.WriteString(Section, TypeName, TypeTextFor(choice));
}

}  // namespace settings
