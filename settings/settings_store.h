#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "settings/registry_key.h"

namespace settings {

// An ini file kept in the registry: a section is a subkey of the store's key,
// an entry a string value in it.
//
// Opening creates the key when it is missing (never a section or a value).
// If the key cannot be had, reads give their default and a write tries the
// whole path again, so that a failed write is always reported.
class TSettingsStore {
 public:
  TSettingsStore(std::unique_ptr<IRegistryKey> root, std::string keyPath);

  // The entry's text up to its first NUL; `defaultText` when the section or
  // the entry is missing. Throws ERegistryError for data that is not text or
  // that cannot be read.
  std::string ReadString(std::string_view section, std::string_view name,
                         std::string_view defaultText);
  // Creates the section when missing and stores the text as REG_SZ.
  // Throws ERegistryError when anything on the way fails.
  void WriteString(std::string_view section, std::string_view name, std::string_view text);

  bool IsOpen() const { return FKey != nullptr; }

 private:
  std::unique_ptr<IRegistryKey> OpenKey();

  std::unique_ptr<IRegistryKey> FRoot;
  std::string FKeyPath;
  std::unique_ptr<IRegistryKey> FKey;
};

}  // namespace settings
