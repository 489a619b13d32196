#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// Registry value kinds, with the registry's own numbers.
enum class TValueKind : std::uint32_t {
  None = 0,
  String = 1,        // REG_SZ
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,        // REG_BINARY
  DWord = 4,         // REG_DWORD
};

struct TValueInfo {
  TValueKind Kind = TValueKind::None;
  std::uint32_t Size = 0;  // data size in bytes
};

// One open registry key. The store's rules are written against this; the real
// registry and an in-memory one in the tests stand behind it.
class IRegistryKey {
 public:
  virtual ~IRegistryKey() = default;

  // Creates the subkey (a path relative to this key) when it is missing.
  // False when it could not be created or opened.
  virtual bool CreateSubKey(std::string_view path) = 0;
  // Opens an existing subkey with full access; null when it is missing or full
  // access is not granted.
  virtual std::unique_ptr<IRegistryKey> OpenSubKey(std::string_view path) = 0;
  // The value's kind and data size; nothing when there is no such value.
  virtual std::optional<TValueInfo> QueryValueInfo(std::string_view name) = 0;
  // The text of a string value (REG_SZ, REG_EXPAND_SZ) as UTF-8, read into a
  // buffer of `size` bytes of the stored data; nothing when it does not fit,
  // cannot be read, or is no longer text. Its length may differ from `size`.
  virtual std::optional<std::vector<std::uint8_t>> ReadValueData(std::string_view name,
                                                                 std::uint32_t size) = 0;
  // Sets a string value (REG_SZ), stored with its terminating NUL.
  virtual bool SetStringValue(std::string_view name, std::string_view text) = 0;
};

}  // namespace settings
