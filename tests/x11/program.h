#pragma once

#include <string>
#include <vector>

#include "child_process.h"

namespace x11test {

using testprocess::TEnd;

// Changes this process's environment: NAME=VALUE sets, NAME alone removes.
void ChangeEnvironment(const std::vector<std::string>& changes);

// The program under test (vimb), started with its arguments and environment
// changes; what it writes to stdout and stderr is kept.
class TProgram : public testprocess::TChildProcess {
 public:
  // `environment`: NAME=VALUE to set, or NAME alone to remove.
  TProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment);
};

}  // namespace x11test
