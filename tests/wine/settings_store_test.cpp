// The settings store against the real registry of a throwaway Wine prefix.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "forms/registry_key.h"
#include "settings/registry_error.h"
#include "settings/vimb_settings.h"
#include "wine_test_support.h"

namespace wine_testing {
namespace {

using settings::TGlyphChoice;

// Opens a new store from the current user's root key, the same HKEY_CURRENT_USER that the helpers
// check and change.
settings::TSettingsStore OpenStore() {
  return settings::OpenSettingsStore(forms::TRegistryKey::CurrentUser());
}

// Removes the company key before and after each test, so keys left by an aborted run can't affect
// the next one.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { DeleteCompanyKey(); }
  void TearDown() override { DeleteCompanyKey(); }
};

// Opening creates the program key but not the section below it. Reading the missing value gives an
// empty string, and the second check shows that the read did not create the section either.
TEST_F(StoreTest, FreshUserGetsTheKeyButNoSectionOrValue) {
  settings::TSettingsStore store = OpenStore();
  EXPECT_TRUE(KeyExists(ProgramKey));
  EXPECT_FALSE(KeyExists(SettingsKey));
  EXPECT_EQ(settings::ReadType(store), "");
  EXPECT_FALSE(KeyExists(SettingsKey));
}

// Data holds the raw bytes put in the registry, Text what ReadType must return for them, and
// Choice what that text must map to.
struct TStoredCase {
  const char* Name;
  DWORD Kind;
  std::string Data;
  std::string Text;
  TGlyphChoice Choice;
};

class StoredTypeTest : public StoreTest, public ::testing::WithParamInterface<TStoredCase> {};

TEST_P(StoredTypeTest, ReadsAsStored) {
  const TStoredCase& c = GetParam();
  StoreType(c.Kind, c.Data);
  settings::TSettingsStore store = OpenStore();
  const std::string text = settings::ReadType(store);
  EXPECT_EQ(text, c.Text);
  EXPECT_EQ(settings::ChoiceForType(text), c.Choice);
}

using namespace std::string_literals;
// The s suffix keeps the embedded NUL, so "1\0"s is two bytes, while NoTerminator stores a single
// byte. Among these cases only the exact text "1" selects Integers: "1 ", "01" and an empty value
// give Bits. Large stores 70001 bytes and must come back as 70000 characters, uncut.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredTypeTest,
    ::testing::Values(TStoredCase{"Zero", REG_SZ, "0\0"s, "0", TGlyphChoice::Bits},
                      TStoredCase{"One", REG_SZ, "1\0"s, "1", TGlyphChoice::Integers},
                      TStoredCase{"OneBlank", REG_SZ, "1 \0"s, "1 ", TGlyphChoice::Bits},
                      TStoredCase{"ZeroOne", REG_SZ, "01\0"s, "01", TGlyphChoice::Bits},
                      TStoredCase{"NoTerminator", REG_SZ, "1", "1", TGlyphChoice::Integers},
                      TStoredCase{"Expandable", REG_EXPAND_SZ, "1\0"s, "1", TGlyphChoice::Integers},
                      TStoredCase{"NotExpanded", REG_EXPAND_SZ, "%WINDIR%\0"s, "%WINDIR%",
                                  TGlyphChoice::Bits},
                      TStoredCase{"EmptyBinary", REG_BINARY, "", "", TGlyphChoice::Bits},
                      TStoredCase{"Large", REG_SZ, std::string(70000, '1') + '\0',
                                  std::string(70000, '1'), TGlyphChoice::Bits}),
    [](const auto& info) { return info.param.Name; });

TEST_F(StoreTest, NumberIsAnInvalidDataType) {
  // Four bytes, low byte first: the DWORD 1. Even this number must be refused, not converted to
  // the text "1".
  StoreType(REG_DWORD, "\1\0\0\0"s);
  settings::TSettingsStore store = OpenStore();
  EXPECT_THAT([&] { settings::ReadType(store); },
              ::testing::ThrowsMessage<settings::ERegistryError>(
                  ::testing::StrEq("Invalid data type for 'Type'")));
}

TEST_F(StoreTest, WriteStoresTextWithItsNulReadableByRegExe) {
  settings::TSettingsStore store = OpenStore();
  // SetUp removed the section, so this write has to create it before the open below can succeed.
  settings::WriteType(store, TGlyphChoice::Integers);

  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  forms::unique_hkey owner(key);
  DWORD kind = 0;
  BYTE data[16] = {};
  // Holds the buffer's capacity (16) going in and the stored byte count coming out: 2, for the
  // digit and its NUL.
  DWORD size = sizeof data;
  ASSERT_EQ(::RegQueryValueExA(key, "Type", nullptr, &kind, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(kind, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "1\0"s);

  // Wine's own registry tool sees the same value.
  std::string output;
  EXPECT_EQ(RunProcess(L"reg.exe query \"HKCU\\Software\\Quendix Software\\Vimb Screensaver\\"
                       L"Settings\" /v Type",
                       20000, &output),
            0);
  EXPECT_NE(output.find("REG_SZ"), std::string::npos) << output;
  EXPECT_NE(output.find("    1"), std::string::npos) << output;

  settings::WriteType(store, TGlyphChoice::Bits);
  EXPECT_EQ(settings::ReadType(store), "0");
  // A second store also reads "0", so the overwritten value is in the registry and not just held
  // by the first store.
  EXPECT_EQ(settings::ReadType(*std::make_unique<settings::TSettingsStore>(OpenStore())), "0");
}

}  // namespace
}  // namespace wine_testing
