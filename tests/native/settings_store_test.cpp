/*
 * Checks how the rain's glyph choice is read from and written to the registry, using a tree of
 * keys held in memory. A test arranges keys, values or faults through TUserRegistry, opens a store
 * on the same tree, then reads or writes and inspects the result. Keys that are missing or can't
 * be opened read as empty text, while a filled value of the wrong kind and a failed write throw.
 * Faults set before opening affect the opening too; those set afterwards reach only the later
 * calls.
 */
#include "settings/settings_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "memory_registry.h"
#include "settings/registry_error.h"
#include "settings/vimb_settings.h"

namespace settings::testing {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

const std::string SettingsPath = std::string(KeyPath) + "\\Settings";

// Copies by length, so zero bytes inside the text are kept. Callers need the s suffix on such
// literals, as a plain one would end at its first zero.
std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// A user's registry root, what the test arranged in it, and the store on top.
struct TUserRegistry {
  // The tree and its faults are shared by Inspect and every store opened here, so a change made
  // through one is seen by the other. Both must be declared before Inspect, which is built from
  // them.
  std::shared_ptr<TMemoryNode> Root = std::make_shared<TMemoryNode>();
  std::shared_ptr<TMemoryFaults> Faults = std::make_shared<TMemoryFaults>();
  TMemoryKey Inspect{Root, Faults};

  TSettingsStore Open() { return OpenSettingsStore(std::make_unique<TMemoryKey>(Root, Faults)); }
  // Puts raw bytes in place without going through the store, which allows kinds and contents that
  // WriteType would not produce.
  void Store(TValueKind kind, std::vector<std::uint8_t> data) {
    Inspect.CreateSubKey(SettingsPath);
    Inspect.Find(SettingsPath)->Values["Type"] = {kind, std::move(data)};
  }
  const TMemoryValue* Type() {
    const std::shared_ptr<TMemoryNode> node = Inspect.Find(SettingsPath);
    // Looking first matters: the index operator would add an empty value, and the check itself
    // would then change the registry.
    if (!node || !node->Values.contains("Type")) {
      return nullptr;
    }
    return &node->Values["Type"];
  }
};

// ---- Reading ----------------------------------------------------------------

struct TReadCase {
  // A filled Error means the read must throw with exactly that message, and Text and Choice are
  // then ignored. Choice defaults to Bits because only the text 1 selects Integers.
  const char* Name;
  std::function<void(TUserRegistry&)> Arrange;
  std::string Text = {};   // when the read succeeds
  std::string Error = {};  // when it fails
  TGlyphChoice Choice = TGlyphChoice::Bits;
};

class ReadTypeTest : public ::testing::TestWithParam<TReadCase> {};

TEST_P(ReadTypeTest, ReadsAsStored) {
  const TReadCase& c = GetParam();
  TUserRegistry registry;
  c.Arrange(registry);
  TSettingsStore store = registry.Open();
  if (c.Error.empty()) {
    const std::string text = ReadType(store);
    EXPECT_EQ(text, c.Text);
    EXPECT_EQ(ChoiceForType(text), c.Choice);
  } else {
    EXPECT_THAT([&] { ReadType(store); }, ThrowsMessage<ERegistryError>(StrEq(c.Error)));
  }
}

// The returned function holds its own copies of the kind and the data, as it runs long after this
// call has ended.
auto Stored(TValueKind kind, std::string data) {
  return [=](TUserRegistry& r) { r.Store(kind, Bytes(data)); };
}
using K = TValueKind;
using namespace std::string_literals;

// Text ends at the first zero byte or, without one, at the end of the data, so a missing
// terminator does no harm. Kind is checked only when there is data: EmptyNumber reads as empty
// text, while a number of four bytes throws.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadTypeTest,
    ::testing::Values(
        TReadCase{"FreshUser", [](TUserRegistry&) {}, ""},
        TReadCase{"NoValue", [](TUserRegistry& r) { r.Inspect.CreateSubKey(SettingsPath); }, ""},
        TReadCase{"Zero", Stored(K::String, "0\0"s), "0"},
        TReadCase{"One", Stored(K::String, "1\0"s), "1", "", TGlyphChoice::Integers},
        TReadCase{"OneBlank", Stored(K::String, "1 \0"s), "1 "},
        TReadCase{"ZeroOne", Stored(K::String, "01\0"s), "01"},
        TReadCase{"EmptyString", Stored(K::String, "\0"s), ""},
        TReadCase{"NoTerminator", Stored(K::String, "1"), "1", "", TGlyphChoice::Integers},
        TReadCase{"UpToFirstNul", Stored(K::String, "1\0junk\0"s), "1", "", TGlyphChoice::Integers},
        TReadCase{"OddLength", Stored(K::String, "abc"), "abc"},
        TReadCase{"Expandable", Stored(K::ExpandString, "1\0"s), "1", "", TGlyphChoice::Integers},
        TReadCase{"NotExpanded", Stored(K::ExpandString, "%PATH%\0"s), "%PATH%"},
        TReadCase{"LargeValue", Stored(K::String, std::string(70000, '1')),
                  std::string(70000, '1')},
        TReadCase{"EmptyBinary", Stored(K::Binary, ""), ""},
        TReadCase{"EmptyNumber", Stored(K::DWord, ""), ""},
        TReadCase{"Number", Stored(K::DWord, "\1\0\0\0"s), "", "Invalid data type for 'Type'"},
        TReadCase{"Binary", Stored(K::Binary, "1"), "", "Invalid data type for 'Type'"},
        TReadCase{"ChangedWhileRead",
                  [](TUserRegistry& r) {
                    r.Store(K::String, Bytes("1\0"s));
                    // The value changes between asking for its size and fetching its data, so the
                    // fetch fails and is reported rather than giving cut text.
                    r.Faults->ValueGrowsBeforeRead = true;
                  },
                  "", "Failed to get data for 'Type'"},
        TReadCase{"SectionWithoutFullAccess",
                  [](TUserRegistry& r) {
                    r.Store(K::String, Bytes("1\0"s));
                    // The value is there, but a section that can't be opened reads just like a
                    // missing one, with no error.
                    r.Inspect.Find(SettingsPath)->FullAccess = false;
                  },
                  ""},
        TReadCase{"KeyNotOpened",
                  [](TUserRegistry& r) {
                    r.Store(K::String, Bytes("1\0"s));
                    // Here the store itself can't open its key; reading still gives empty text.
                    r.Inspect.Find(KeyPath)->FullAccess = false;
                  },
                  ""}),
    [](const ::testing::TestParamInfo<TReadCase>& info) { return info.param.Name; });

// Merely opening leaves no section and no value behind, so a user who never saves keeps an empty
// key.
TEST(SettingsStore, OpeningCreatesOnlyTheKey) {
  TUserRegistry registry;
  TSettingsStore store = registry.Open();
  EXPECT_TRUE(store.IsOpen());
  const std::shared_ptr<TMemoryNode> key = registry.Inspect.Find(KeyPath);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->SubKeys.empty());
  EXPECT_TRUE(key->Values.empty());
}

// ---- Writing ----------------------------------------------------------------

TEST(SettingsStore, WriteCreatesTheSectionAndStoresTextWithItsNul) {
  TUserRegistry registry;
  TSettingsStore store = registry.Open();
  WriteType(store, TGlyphChoice::Integers);
  ASSERT_NE(registry.Type(), nullptr);
  EXPECT_EQ(registry.Type()->Kind, TValueKind::String);
  // The zero byte is part of the stored data: two bytes for a text of one character.
  EXPECT_EQ(registry.Type()->Data, Bytes("1\0"s));

  // The second write finds the section already there and replaces the value in it.
  WriteType(store, TGlyphChoice::Bits);
  EXPECT_EQ(registry.Type()->Data, Bytes("0\0"s));
  EXPECT_EQ(ReadType(store), "0");
}

TEST(SettingsStore, WriteReplacesAValueOfAnotherKind) {
  TUserRegistry registry;
  registry.Store(K::DWord, Bytes("\1\0\0\0"s));
  TSettingsStore store = registry.Open();
  // The kind must change along with the data; if the old one stayed, the read below would throw.
  WriteType(store, TGlyphChoice::Bits);
  EXPECT_EQ(registry.Type()->Kind, TValueKind::String);
  EXPECT_EQ(ReadType(store), "0");
}

struct TWriteFailure {
  const char* Name;
  std::function<void(TUserRegistry&)> Arrange;  // after the store was opened
  std::string Error;
};

class WriteFailureTest : public ::testing::TestWithParam<TWriteFailure> {};

// The store is opened before the fault is arranged, so it is the write that fails and not the
// opening.
TEST_P(WriteFailureTest, IsReported) {
  const TWriteFailure& c = GetParam();
  TUserRegistry registry;
  TSettingsStore store = registry.Open();
  c.Arrange(registry);
  EXPECT_THAT([&] { WriteType(store, TGlyphChoice::Integers); },
              ThrowsMessage<ERegistryError>(StrEq(c.Error)));
  // A failed write must not leave the new text behind: the value is either absent or still the old
  // one. The null test comes first to guard the access after it.
  EXPECT_TRUE(registry.Type() == nullptr || registry.Type()->Data != Bytes("1\0"s));
}

// The message tells which step failed. A section that exists without full access fails at setting
// the value, not at creating the key.
INSTANTIATE_TEST_SUITE_P(
    Steps, WriteFailureTest,
    ::testing::Values(
        TWriteFailure{"SectionNotCreated",
                      [](TUserRegistry& r) { r.Faults->CreateRefused.insert("Settings"); },
                      "Failed to create key Settings"},
        TWriteFailure{"SectionWithoutFullAccess",
                      [](TUserRegistry& r) {
                        r.Store(K::String, Bytes("0\0"s));
                        r.Inspect.Find(SettingsPath)->FullAccess = false;
                      },
                      "Failed to set data for 'Type'"},
        TWriteFailure{"ValueNotSet", [](TUserRegistry& r) { r.Faults->SetRefused = true; },
                      "Failed to set data for 'Type'"}),
    [](const ::testing::TestParamInfo<TWriteFailure>& info) { return info.param.Name; });

TEST(SettingsStore, KeyThatFailedToOpenIsTriedAgainOnWrite) {
  TUserRegistry registry;
  // Refuses the store's own key, a step earlier than the refused section in the cases above.
  registry.Faults->CreateRefused.insert(std::string(KeyPath));
  TSettingsStore store = registry.Open();
  EXPECT_FALSE(store.IsOpen());
  EXPECT_EQ(ReadType(store), "");

  // The write tries the key again and names that key in its error, where the read before it gave
  // empty text in silence.
  EXPECT_THAT([&] { WriteType(store, TGlyphChoice::Integers); },
              ThrowsMessage<ERegistryError>(
                  StrEq("Failed to create key Software\\Quendix Software\\Vimb Screensaver")));

  // The same store recovers once the key can be created; it needn't be opened anew.
  registry.Faults->CreateRefused.clear();
  WriteType(store, TGlyphChoice::Integers);
  ASSERT_NE(registry.Type(), nullptr);
  EXPECT_EQ(registry.Type()->Data, Bytes("1\0"s));
  EXPECT_EQ(ReadType(store), "1");
}

// ---- The choice ---------------------------------------------------------------

TEST(GlyphChoice, OnlyExactOneSelectsIntegers) {
  // The text is compared as it stands, neither trimmed nor read as a number, so " 1" and "01"
  // select Bits. Unknown and empty text do too, which makes Bits the default for a new user.
  for (const std::string_view type : {"", "0", "1 ", " 1", "01", "2", "I", "10"}) {
    EXPECT_EQ(ChoiceForType(type), TGlyphChoice::Bits) << "'" << type << "'";
  }
  EXPECT_EQ(ChoiceForType("1"), TGlyphChoice::Integers);
  EXPECT_EQ(GlyphSetFor(TGlyphChoice::Bits), "010");
  EXPECT_EQ(GlyphSetFor(TGlyphChoice::Integers), "01234567890");
  // These texts are what WriteType stores, and ChoiceForType turns each back into the same choice.
  EXPECT_EQ(TypeTextFor(TGlyphChoice::Bits), "0");
  EXPECT_EQ(TypeTextFor(TGlyphChoice::Integers), "1");
}

}  // namespace
}  // namespace settings::testing
