/*
 * Parses what a service process has written to stderr into timed lines, and polls for a wanted
 * line or for the end of a process. Each search parses the whole text again, so no position is
 * kept between calls and a line written before the call is found too.
 */
#include "service_log.h"

#include <signal.h>
#include <time.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace idletest {

std::vector<TLogLine> TimedLines(const std::string& stderrText) {
  // Must match the whole line; other stderr output is dropped. "vimb: [  123.456] showing the
  // saver" gives 123.456 and "showing the saver".
  static const std::regex Timed(R"(^vimb: \[ *(\d+\.\d+)\] (.*)$)");
  std::vector<TLogLine> lines;
  std::istringstream text(stderrText);
  for (std::string line; std::getline(text, line);) {
    std::smatch m;
    if (std::regex_match(line, m, Timed)) {
      lines.push_back({std::stod(m[1]), m[2]});
    }
  }
  return lines;
}

std::optional<TLogLine> WaitForLine(const testprocess::TChildProcess& service,
                                    const std::string& text, std::chrono::milliseconds timeout,
                                    int nth) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int seen = 0;
    for (const TLogLine& line : TimedLines(service.Stderr())) {
      // The count goes up only on lines that contain the text, since && skips it otherwise.
      if (line.Text.find(text) != std::string::npos && ++seen == nth) {
        return line;
      }
    }
    // Checked after the scan, so the text is searched at least once even with a zero timeout.
    if (std::chrono::steady_clock::now() > end) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

int CountLines(const testprocess::TChildProcess& service, const std::string& text) {
  int seen = 0;
  for (const TLogLine& line : TimedLines(service.Stderr())) {
    seen += line.Text.find(text) != std::string::npos ? 1 : 0;
  }
  return seen;
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int SaverPid(const TLogLine& shown) {
  std::smatch m;
  static const std::regex Process(R"(process (\d+))");
  return std::regex_search(shown.Text, m, Process) ? std::stoi(m[1]) : -1;
}

bool Gone(int pid) {
  // Signal 0 delivers nothing; it only tests whether the process can be signalled.
  if (kill(pid, 0) != 0) {
    return true;
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("State:")) {
      // A zombie still answers kill(), so its state letter decides.
      return line.find('Z') != std::string::npos;
    }
  }
  // No status to read: the process ended after the kill() above.
  return true;
}

bool WaitGone(int pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!Gone(pid)) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace idletest
