#pragma once

#include "saver/options.h"

namespace x11 {

// Runs the saver as the options say until it ends; returns the exit status.
// Failures come as TProgramError.
int RunSaver(const saver::TOptions& options);

}  // namespace x11
