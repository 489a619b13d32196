#pragma once

// What vimb --idle says it does, read from its stderr: each line carries the
// time on CLOCK_MONOTONIC ("vimb: [  123.456] showing the saver"), so a test
// checks the service's own timeline, which a busy machine cannot make late.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace idletest {

struct TLogLine {
  double Time = 0;  // seconds, CLOCK_MONOTONIC
  std::string Text;
};

// The service's timed lines in `stderrText`.
std::vector<TLogLine> TimedLines(const std::string& stderrText);

// The `nth` (1-based) timed line that contains `text`, waited for at most
// `timeout`; nothing if it does not come.
std::optional<TLogLine> WaitForLine(const testprocess::TChildProcess& service,
                                    const std::string& text, std::chrono::milliseconds timeout,
                                    int nth = 1);

// How many timed lines contain `text`.
int CountLines(const testprocess::TChildProcess& service, const std::string& text);

// CLOCK_MONOTONIC now, in seconds: the clock of the service's lines.
double Now();

// The saver's process id from a "showing the saver (process N)" line.
int SaverPid(const TLogLine& shown);

// Whether process `pid` is gone (no such process, or a zombie nobody reaped).
bool Gone(int pid);
// Waits at most `timeout` for Gone(pid).
bool WaitGone(int pid, std::chrono::milliseconds timeout);

}  // namespace idletest
