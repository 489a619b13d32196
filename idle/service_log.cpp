/*
 * Writes one stamped line to stderr and flushes it; nanoseconds are cut to whole milliseconds, so
 * 45999999 prints as 045.
 */
#include "idle/service_log.h"

#include <time.h>

#include <cstdio>

namespace idle {

void Log(std::string_view line) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "vimb: [%6lld.%03ld] %.*s\n", static_cast<long long>(now.tv_sec),
               now.tv_nsec / 1000000, static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

}  // namespace idle
