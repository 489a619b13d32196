/*
 * Reads and writes text entries through registry keys, with a section as a subkey. The store's own
 * key is opened at construction, while a section is opened anew for each call and released when
 * the call ends. Reading treats a key, section or entry it cannot get as absent and falls back to
 * the default; writing throws instead.
 */
#include "settings/settings_store.h"

#include <algorithm>

#include "settings/registry_error.h"

namespace settings {

namespace {

bool IsTextKind(TValueKind kind) {
  return kind == TValueKind::String || kind == TValueKind::ExpandString;
}

std::string Quoted(std::string_view name) {
  return "'" + std::string(name) + "'";
}

}  // namespace

// OpenKey uses FRoot and FKeyPath, so both must stay declared before FKey in the class: members
// are initialised in declaration order.
TSettingsStore::TSettingsStore(std::unique_ptr<IRegistryKey> root, std::string keyPath)
    : FRoot(std::move(root)), FKeyPath(std::move(keyPath)), FKey(OpenKey()) {}

std::unique_ptr<IRegistryKey> TSettingsStore::OpenKey() {
  if (!FRoot->CreateSubKey(FKeyPath)) {
    return nullptr;
  }
  return FRoot->OpenSubKey(FKeyPath);
}

std::string TSettingsStore::ReadString(std::string_view section, std::string_view name,
                                       std::string_view defaultText) {
  // A null FKey, left by a failed opening, takes the same path as a missing section. Reading does
  // not retry the opening; WriteString does.
  const std::unique_ptr<IRegistryKey> sectionKey = FKey ? FKey->OpenSubKey(section) : nullptr;
  if (!sectionKey) {
    return std::string(defaultText);
  }
  const std::optional<TValueInfo> info = sectionKey->QueryValueInfo(name);
  if (!info) {
    return std::string(defaultText);
  }
  // Tested before the kind, so an entry with no data reads as empty text even when it is not a
  // string. It does not give the default, since the entry exists.
  if (info->Size == 0) {
    return {};
  }
  if (!IsTextKind(info->Kind)) {
    throw ERegistryError("Invalid data type for " + Quoted(name));
  }
  const std::optional<std::vector<std::uint8_t>> data = sectionKey->ReadValueData(name, info->Size);
  if (!data) {
    throw ERegistryError("Failed to get data for " + Quoted(name));
  }
  // Stored text may or may not carry its NUL; it ends at the first one.
  const auto end = std::find(data->begin(), data->end(), std::uint8_t{0});
  return std::string(data->begin(), end);
}

void TSettingsStore::WriteString(std::string_view section, std::string_view name,
                                 std::string_view text) {
  if (!FKey) {
    FKey = OpenKey();
    if (!FKey) {
      throw ERegistryError("Failed to create key " + FKeyPath);
    }
  }
  if (!FKey->CreateSubKey(section)) {
    throw ERegistryError("Failed to create key " + std::string(section));
  }
  // A section that exists but cannot be opened for writing must not swallow
  // the user's choice: report it like any other failed write.
  const std::unique_ptr<IRegistryKey> sectionKey = FKey->OpenSubKey(section);
  // Both failures share one message, which names the entry and not the section.
  if (!sectionKey || !sectionKey->SetStringValue(name, text)) {
    throw ERegistryError("Failed to set data for " + Quoted(name));
  }
}

}  // namespace settings
