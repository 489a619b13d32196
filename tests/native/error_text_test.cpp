/*
 * Pins when ErrorBoxText appends a full stop: the last character must sort after '.', so '/' and
 * '5' gain one while a comma or an apostrophe does not, and an empty message stays empty.
 */
#include "forms/error_text.h"

#include <gtest/gtest.h>

namespace forms {
namespace {

TEST(ErrorBoxText, FullStopOnlyAfterCharactersSortingAfterIt) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Failed to create key Settings", "Failed to create key Settings."},
      {"Invalid data type for 'Type'", "Invalid data type for 'Type'"},
      {"Failed to get data for 'Type'", "Failed to get data for 'Type'"},
      {"Not enough timers available", "Not enough timers available."},
      {"Ends in a digit 5", "Ends in a digit 5."},
      {"Already ends.", "Already ends."},
      {"Ends in a comma,", "Ends in a comma,"},
      {"Ends in a slash/", "Ends in a slash/."},
      {"", ""},
  };
  for (const auto& [message, shown] : cases) {
    // Streams the message so that a failure tells which pair broke.
    EXPECT_EQ(ErrorBoxText(message), shown) << message;
  }
}

}  // namespace
}  // namespace forms
