/*
 * Prints a failure message to stderr by its explicit length, since a string_view need not end in a
 * null.
 */
#include "x11/failure_report.h"

#include <cstdio>

namespace x11 {

void ReportFailure(std::string_view message) {
  std::fprintf(stderr, "vimb: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace x11
