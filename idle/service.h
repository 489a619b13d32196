#pragma once

#include "saver/options.h"

namespace idle {

// vimb --idle: shows the saver each time the session has been idle for the
// timeout, until SIGTERM or SIGINT; SIGHUP reads the configuration file
// again. Returns the exit status; failures come as TProgramError (status 2
// for a bad configuration file, 1 when there is no idle source).
int RunService(const saver::TOptions& options);

}  // namespace idle
