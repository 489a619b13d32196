// Fuzzes the settings store's rules for the one setting, `Type`: what a read
// gives and what a write leaves, for any stored kind, size and bytes, with the
// registry refusing any step, over the in-memory registry of the unit tests.
//
// Input, read from the front; a missing byte reads as 0:
//   tree    bit 0: the program's key exists, bit 1: its Settings section,
//           bit 2: the Type value (a VALUE follows); bit 3: the key and
//           bit 4: the section refuse full access
//   faults  bit 0: creating the key is refused, bit 1: creating the section,
//           bit 2: setting a value; bit 3: the value grows between the query
//           of its size and the read of its data
//   then operations until the input ends (at most MaxOperations), each a byte
//   whose value mod 9 picks it, some with operands:
//     0 ReadType                      1 ReadString with a default: LENGTH, bytes
//     2 WriteType(Bits)               3 WriteType(Integers)
//     4 toggle faults: a byte XORed into the faults byte
//     5 access: a byte, bit 0 the key and bit 1 the section refuse full access
//     6 another program stores VALUE  7 removal: a byte, bit 0 the value,
//                                       bit 1 the whole section
//     8 the program starts again: a new store opens the key
// VALUE is KIND, LENGTH, the data bytes. KIND is a byte, or after a byte 0xF0
// or more a 4-byte little-endian number; LENGTH is a byte, or after 0xFF a
// 2-byte little-endian number (the data is cut where the input ends).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memory_registry.h"
#include "settings/registry_error.h"
#include "settings/settings_store.h"
#include "settings/vimb_settings.h"

namespace {

using settings::ERegistryError;
using settings::TGlyphChoice;
using settings::TValueKind;
using settings::testing::TMemoryFaults;
using settings::testing::TMemoryKey;
using settings::testing::TMemoryNode;
using settings::testing::TMemoryValue;

constexpr int MaxOperations = 64;
const std::string SettingsPath =
    std::string(settings::KeyPath) + "\\" + std::string(settings::Section);
const std::string TypeName(settings::TypeName);
const std::string CreateKeyError = "Failed to create key " + std::string(settings::KeyPath);
const std::string CreateSectionError = "Failed to create key Settings";
const std::string SetDataError = "Failed to set data for 'Type'";
const std::string InvalidTypeError = "Invalid data type for 'Type'";
const std::string GetDataError = "Failed to get data for 'Type'";

class TInput {
 public:
  TInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

  bool Empty() const { return FPos == FSize; }
  std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  std::uint32_t Number(int bytes) {
    std::uint32_t n = 0;
    for (int i = 0; i < bytes; ++i) {
      n |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    }
    return n;
  }
  std::vector<std::uint8_t> Bytes(std::size_t length) {
    length = std::min(length, FSize - FPos);
    std::vector<std::uint8_t> bytes(FData + FPos, FData + FPos + length);
    FPos += length;
    return bytes;
  }
  std::size_t Length() {
    const std::uint8_t n = Byte();
    return n < 0xFF ? n : Number(2);
  }
  TMemoryValue Value() {
    const std::uint8_t k = Byte();
    TMemoryValue value;
    value.Kind = static_cast<TValueKind>(k < 0xF0 ? k : Number(4));
    value.Data = Bytes(Length());
    return value;
  }

 private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
};

std::string Show(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    char code[8];
    std::snprintf(code, sizeof code, c >= 32 && c < 127 ? "%c" : "\\x%02X",
                  static_cast<unsigned char>(c));
    shown += code;
  }
  return shown;
}

void Check(bool holds, const char* what, const std::string& got = "",
           const std::string& expected = "") {
  if (!holds) {
    std::fprintf(stderr, "Check failed: %s\n  got:      \"%s\"\n  expected: \"%s\"\n", what,
                 Show(got).c_str(), Show(expected).c_str());
    std::abort();
  }
}

// What an operation gave: its text, or the message of the ERegistryError it
// threw. Any other exception escapes and is a finding.
struct TOutcome {
  bool Threw = false;
  std::string Text;

  static TOutcome Error(std::string message) { return {true, std::move(message)}; }
  std::string Shown() const { return (Threw ? "error: " : "") + Text; }
  friend bool operator==(const TOutcome&, const TOutcome&) = default;
};

template <class TOperation>
TOutcome Outcome(TOperation operation) {
  try {
    return {false, operation()};
  } catch (const ERegistryError& error) {
    return TOutcome::Error(error.what());
  }
}

// A user's registry with the store on top, and what the store's rules say each
// operation must give.
class TScenario {
 public:
  explicit TScenario(TInput& input) : FInput(input) {
    const std::uint8_t tree = input.Byte();
    if (tree & 1) {
      Node(settings::KeyPath)->FullAccess = (tree & 8) == 0;
    }
    if (tree & 2) {
      Node(SettingsPath)->FullAccess = (tree & 16) == 0;
    }
    if (tree & 4) {
      Node(SettingsPath)->Values[TypeName] = input.Value();
    }
    SetFaults(input.Byte());
    Open();
  }

  void Run() {
    for (int i = 0; i < MaxOperations && !FInput.Empty(); ++i) {
      switch (FInput.Byte() % 9) {
        case 0:
          Read(std::nullopt);
          break;
        case 1: {
          const std::vector<std::uint8_t> text = FInput.Bytes(FInput.Length());
          Read(std::string(text.begin(), text.end()));
          break;
        }
        case 2:
          Write(TGlyphChoice::Bits);
          break;
        case 3:
          Write(TGlyphChoice::Integers);
          break;
        case 4:
          SetFaults(FFaultBits.Byte ^ FInput.Byte());
          break;
        case 5: {
          const std::uint8_t access = FInput.Byte();
          if (const auto key = Find(settings::KeyPath)) {
            key->FullAccess = (access & 1) == 0;
          }
          if (const auto section = Find(SettingsPath)) {
            section->FullAccess = (access & 2) == 0;
          }
          break;
        }
        case 6:
          Node(SettingsPath)->Values[TypeName] = FInput.Value();
          break;
        case 7: {
          const std::uint8_t removal = FInput.Byte();
          if (const auto section = Find(SettingsPath); section && (removal & 1)) {
            section->Values.erase(TypeName);
          }
          if (const auto key = Find(settings::KeyPath); key && (removal & 2)) {
            key->SubKeys.erase(std::string(settings::Section));
          }
          break;
        }
        case 8:
          Open();
          break;
      }
      Check(FStore->IsOpen() == FOpen, "the store stays open once it has its key");
    }
  }

 private:
  struct TFaultBits {
    std::uint8_t Byte = 0;
    bool KeyRefused = false;
    bool SectionRefused = false;
  };

  // Opening creates the key and opens it with full access.
  void Open() {
    const bool opens = !FFaultBits.KeyRefused && KeyGrantsAccess();
    FStore.reset();
    FStore.emplace(settings::OpenSettingsStore(std::make_unique<TMemoryKey>(FRoot, FFaults)));
    FOpen = opens;
    Check(FStore->IsOpen() == FOpen, "the store is open exactly when the key could be had");
  }

  void SetFaults(std::uint8_t bits) {
    FFaultBits = {bits, (bits & 1) != 0, (bits & 2) != 0};
    FFaults->CreateRefused.clear();
    if (FFaultBits.KeyRefused) {
      FFaults->CreateRefused.insert(std::string(settings::KeyPath));
    }
    if (FFaultBits.SectionRefused) {
      FFaults->CreateRefused.insert(std::string(settings::Section));
    }
    FFaults->SetRefused = (bits & 4) != 0;
    FFaults->ValueGrowsBeforeRead = (bits & 8) != 0;
  }

  std::shared_ptr<TMemoryNode> Find(std::string_view path) { return FInspect.Find(path); }
  // The node at a path, made (with full access) where missing; what another
  // program does, so no fault applies.
  std::shared_ptr<TMemoryNode> Node(std::string_view path) {
    std::shared_ptr<TMemoryNode> node = FRoot;
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = std::min(path.find('\\', start), path.size());
      std::shared_ptr<TMemoryNode>& child =
          node->SubKeys[std::string(path.substr(start, end - start))];
      if (!child) {
        child = std::make_shared<TMemoryNode>();
      }
      node = child;
      if (end == path.size()) {
        return node;
      }
      start = end + 1;
    }
  }
  // Opening a missing key creates it, with full access.
  bool KeyGrantsAccess() {
    const auto key = Find(settings::KeyPath);
    return !key || key->FullAccess;
  }
  std::optional<TMemoryValue> StoredType() {
    const auto section = Find(SettingsPath);
    if (!section || !section->Values.contains(TypeName)) {
      return std::nullopt;
    }
    return section->Values.at(TypeName);
  }

  TOutcome ExpectedRead(const std::string& defaultText) {
    const auto section = Find(SettingsPath);
    if (!FOpen || !section || !section->FullAccess) {
      return {false, defaultText};
    }
    const std::optional<TMemoryValue> value = StoredType();
    if (!value) {
      return {false, defaultText};
    }
    if (value->Data.empty()) {
      return {};
    }
    if (value->Kind != TValueKind::String && value->Kind != TValueKind::ExpandString) {
      return TOutcome::Error(InvalidTypeError);
    }
    if (FFaults->ValueGrowsBeforeRead) {
      return TOutcome::Error(GetDataError);
    }
    std::string text;
    for (std::size_t i = 0; i < value->Data.size() && value->Data[i] != 0; ++i) {
      text += static_cast<char>(value->Data[i]);
    }
    return {false, text};
  }

  void Read(const std::optional<std::string>& defaultText) {
    const TOutcome expected = ExpectedRead(defaultText.value_or(""));
    const TOutcome got = Outcome([&] {
      return defaultText ? FStore->ReadString(settings::Section, settings::TypeName, *defaultText)
                         : settings::ReadType(*FStore);
    });
    Check(got == expected, "a read gives what the rules say", got.Shown(), expected.Shown());
    if (!got.Threw) {
      Check((settings::ChoiceForType(got.Text) == TGlyphChoice::Integers) == (got.Text == "1"),
            "only the exact text \"1\" selects Integers", got.Text);
    }
  }

  void Write(TGlyphChoice choice) {
    const std::string text = choice == TGlyphChoice::Integers ? "1" : "0";
    // A key that was not had is tried again, the whole way.
    const bool opens = FOpen || (!FFaultBits.KeyRefused && KeyGrantsAccess());
    const auto section = Find(SettingsPath);
    TOutcome expected = {false, text};
    if (!opens) {
      expected = TOutcome::Error(CreateKeyError);
    } else if (FFaultBits.SectionRefused) {
      expected = TOutcome::Error(CreateSectionError);
    } else if ((section && !section->FullAccess) || FFaults->SetRefused) {
      expected = TOutcome::Error(SetDataError);
    }

    const std::optional<TMemoryValue> before = StoredType();
    const TOutcome got = Outcome([&] {
      settings::WriteType(*FStore, choice);
      return text;
    });
    FOpen = opens;
    Check(got == expected, "a write succeeds or fails as the rules say", got.Shown(),
          expected.Shown());

    const std::optional<TMemoryValue> after = StoredType();
    if (got.Threw) {
      Check(after.has_value() == before.has_value() &&
                (!after || (after->Kind == before->Kind && after->Data == before->Data)),
            "a failed write leaves the stored value as it was");
    } else {
      Check(after && after->Kind == TValueKind::String, "a write stores REG_SZ");
      Check(after->Data == std::vector<std::uint8_t>{static_cast<std::uint8_t>(text[0]), 0},
            "a write stores the digit and its NUL",
            std::string(after->Data.begin(), after->Data.end()), text + '\0');
    }
  }

  TInput& FInput;
  std::shared_ptr<TMemoryNode> FRoot = std::make_shared<TMemoryNode>();
  std::shared_ptr<TMemoryFaults> FFaults = std::make_shared<TMemoryFaults>();
  TMemoryKey FInspect{FRoot, FFaults};
  TFaultBits FFaultBits;
  std::optional<settings::TSettingsStore> FStore;
  bool FOpen = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TInput input(data, size);
  TScenario scenario(input);
  scenario.Run();
  return 0;
}
