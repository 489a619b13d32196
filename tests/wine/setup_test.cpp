// The setup program on a Windows older than the saver needs: it says so and
// changes nothing, shown or silent. Wine reports the version its settings
// name, here for the setup program alone (AppDefaults), so the test prefix
// stays Windows 10 for everything else.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "forms/handles.h"
#include "wine_test_support.h"

namespace wine_testing {
namespace {

constexpr const wchar_t* SetupName = VIMB_SETUP_EXE;
constexpr const wchar_t* BoxCaption = L"Vimb Screensaver Setup";
constexpr const wchar_t* TooOld =
    L"Vimb Screensaver needs Windows 10 version 1607 or later. This Windows is older, so "
    L"nothing was installed.";
constexpr DWORD ErrorOldWinVersion = 1150;

std::wstring AppDefaultsKey() {
  return std::wstring(L"Software\\Wine\\AppDefaults\\") + SetupName;
}

// Makes Wine report `version` ("win81", "win7") to the setup program only.
void ReportToSetup(const wchar_t* version) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, AppDefaultsKey().c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  forms::unique_hkey owner(key);
  ASSERT_EQ(::RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                             static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

bool FileExists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  ::GetSystemDirectoryW(folder, MAX_PATH);
  return folder;
}

bool UninstallEntryExists() {
  HKEY key = nullptr;
  const LONG result =
      ::RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vimb Screensaver",
                      0, KEY_READ, &key);
  forms::unique_hkey owner(key);
  return result == ERROR_SUCCESS;
}

bool ScreenSaverNamed() {
  wchar_t value[MAX_PATH] = {};
  DWORD size = sizeof value;
  return ::RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"SCRNSAVE.EXE",
                        RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS &&
         std::wstring(value).find(L"vimb") != std::wstring::npos;
}

struct TOldWindowsCase {
  const char* Name;
  const wchar_t* Version;
  bool Silent;
  friend void PrintTo(const TOldWindowsCase& c, std::ostream* os) { *os << c.Name; }
};

class SetupOnOldWindowsTest : public ::testing::TestWithParam<TOldWindowsCase> {
 protected:
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, AppDefaultsKey().c_str()); }
};

TEST_P(SetupOnOldWindowsTest, RefusesWithAMessageAndChangesNothing) {
  ReportToSetup(GetParam().Version);
  TBoxAnswerer answerer(BoxCaption);
  const std::wstring command =
      L"\"" + ProgramFolder() + SetupName + L"\"" + (GetParam().Silent ? L" /S" : L"");
  EXPECT_EQ(RunProcess(command, 30000), static_cast<int>(ErrorOldWinVersion));
  // Silent means no box; shown, the box says why.
  EXPECT_EQ(answerer.Text(), GetParam().Silent ? L"" : TooOld);

  EXPECT_FALSE(FileExists(SystemFolder() + L"\\vimb.scr"));
  EXPECT_FALSE(UninstallEntryExists());
  EXPECT_FALSE(ScreenSaverNamed());
}

INSTANTIATE_TEST_SUITE_P(Versions, SetupOnOldWindowsTest,
                         ::testing::Values(TOldWindowsCase{"Windows81", L"win81", false},
                                           TOldWindowsCase{"Windows81Silent", L"win81", true},
                                           TOldWindowsCase{"Windows7Silent", L"win7", true}),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace wine_testing
