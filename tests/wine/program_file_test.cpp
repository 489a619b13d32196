// vimb.scr as the system reads it without running it: the screen saver list
// names a saver after string 1 of its string table.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "wine_test_support.h"

namespace wine_testing {
namespace {

struct TModuleFree {
  void operator()(HMODULE module) const { ::FreeLibrary(module); }
};

TEST(ProgramFileTest, NamesItselfInTheScreenSaverList) {
  const std::wstring path = ProgramFolder() + L"vimb.scr";
  const std::unique_ptr<HINSTANCE__, TModuleFree> file(::LoadLibraryExW(
      path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_NE(file, nullptr);
  wchar_t name[64] = {};
  ASSERT_GT(::LoadStringW(file.get(), 1, name, 64), 0);
  EXPECT_STREQ(name, L"Vimb Screensaver");
}

}  // namespace
}  // namespace wine_testing
