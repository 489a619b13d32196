#include "forms/registry_key.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "forms/wide_text.h"

namespace forms {

std::unique_ptr<TRegistryKey> TRegistryKey::CurrentUser() {
  return std::make_unique<TRegistryKey>(HKEY_CURRENT_USER, nullptr);
}

bool TRegistryKey::CreateSubKey(std::string_view path) {
  HKEY created = nullptr;
  // Creating asks for read access only: whether full access is granted is
  // OpenSubKey's question.
  const LONG status =
      ::RegCreateKeyExA(FKey, std::string(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ, nullptr, &created, nullptr);
  unique_hkey owner(created);
  return status == ERROR_SUCCESS;
}

std::unique_ptr<settings::IRegistryKey> TRegistryKey::OpenSubKey(std::string_view path) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(FKey, std::string(path).c_str(), 0, KEY_ALL_ACCESS, &opened) !=
      ERROR_SUCCESS) {
    return nullptr;
  }
  return std::make_unique<TRegistryKey>(opened, unique_hkey(opened));
}

// Values are read through the wide calls: the ANSI ones convert text to the
// code page, which turns look-alikes such as a fullwidth "1" into "1" and
// reports one stray byte of a string kind as no data at all.
std::optional<settings::TValueInfo> TRegistryKey::QueryValueInfo(std::string_view name) {
  DWORD kind = REG_NONE;
  DWORD size = 0;
  if (::RegQueryValueExW(FKey, Widen(name).c_str(), nullptr, &kind, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return settings::TValueInfo{static_cast<settings::TValueKind>(kind), size};
}

std::optional<std::vector<std::uint8_t>> TRegistryKey::ReadValueData(std::string_view name,
                                                                     std::uint32_t size) {
  std::vector<std::uint8_t> data(size);
  DWORD kind = REG_NONE;
  DWORD read = size;
  // Fails with ERROR_MORE_DATA when the value grew since its size was taken.
  if (::RegQueryValueExW(FKey, Widen(name).c_str(), nullptr, &kind, data.data(), &read) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  data.resize(std::min<std::size_t>(read, data.size()));
  // The store asks only for text: a value that stopped being text since its
  // kind was taken cannot be read as such.
  if (kind != REG_SZ && kind != REG_EXPAND_SZ) {
    return std::nullopt;
  }
  // Text is kept as UTF-16; the store reads UTF-8. A stray last byte is no
  // character.
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
  const std::string narrow = Narrow(text);
  return std::vector<std::uint8_t>(narrow.begin(), narrow.end());
}

bool TRegistryKey::SetStringValue(std::string_view name, std::string_view text) {
  const std::string value(text);
  return ::RegSetValueExA(FKey, std::string(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace forms
