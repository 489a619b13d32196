// vimb.scr started with a command line that names no mode: it ends at once,
// with status 0, and leaves the registry alone.
#include <gtest/gtest.h>

#include "wine_test_support.h"

namespace wine_testing {
namespace {

class DispatchTest : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override { DeleteCompanyKey(); }
  void TearDown() override { DeleteCompanyKey(); }
};

TEST_P(DispatchTest, EndsAtOnceWithStatusZeroAndWritesNothing) {
  const std::wstring line = L"\"" + ProgramFolder() + L"vimb.scr\"" + GetParam();
  EXPECT_EQ(RunProcess(line, 10000), 0);
  EXPECT_FALSE(KeyExists(CompanyKey));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, DispatchTest,
                         ::testing::Values(L"", L" /p 1234", L" /S", L" /C", L" /C:1234", L" /sx",
                                           L" /a", L" \"\""),
                         [](const auto& info) { return "Line" + std::to_string(info.index); });

}  // namespace
}  // namespace wine_testing
