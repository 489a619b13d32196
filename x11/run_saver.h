#pragma once

#include "saver/input_report.h"
#include "saver/options.h"

namespace x11 {

// Runs the saver as the options say until it ends; returns the exit status.
// The window over every monitor tells `report` of the input that reaches it,
// and hands off to a screen locker on SIGUSR1. Failures come as TProgramError.
int RunSaver(const saver::TOptions& options, saver::TInputReport& report);

}  // namespace x11
