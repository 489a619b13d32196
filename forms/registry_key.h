#pragma once

#include <windows.h>

#include <memory>

#include "forms/handles.h"
#include "settings/registry_key.h"

namespace forms {

// A key of the real registry. Text goes through the ANSI calls, so a stored
// "1" is the two bytes '1' and NUL.
class TRegistryKey final : public settings::IRegistryKey {
 public:
  // HKEY_CURRENT_USER, not owned.
  static std::unique_ptr<TRegistryKey> CurrentUser();

  // `owned` holds `key` when this object closes it.
  TRegistryKey(HKEY key, unique_hkey owned) : FKey(key), FOwned(std::move(owned)) {}

  bool CreateSubKey(std::string_view path) override;
  std::unique_ptr<settings::IRegistryKey> OpenSubKey(std::string_view path) override;
  std::optional<settings::TValueInfo> QueryValueInfo(std::string_view name) override;
  std::optional<std::vector<std::uint8_t>> ReadValueData(std::string_view name,
                                                         std::uint32_t size) override;
  bool SetStringValue(std::string_view name, std::string_view text) override;

 private:
  HKEY FKey;
  unique_hkey FOwned;  // empty for a predefined root key
};

}  // namespace forms
