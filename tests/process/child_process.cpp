/*
 * Forks a child with its standard streams redirected and polls for its end. The first status
 * reaped is kept in FEnd, which WaitEnd, Running and the destructor consult, because a child can
 * be waited for only once. Output goes through files, so it can be read while the child runs and
 * after it, until the destructor removes them.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace testprocess {

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TChildProcess::TChildProcess(const std::function<void()>& exec, const std::string& logPrefix)
    : FOutPath(logPrefix + ".out"), FErrPath(logPrefix + ".err") {
  FPid = fork();
  if (FPid == 0) {
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(open(FOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open(FErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    exec();
    _exit(127);
  }
}

TChildProcess::~TChildProcess() {
  // With FEnd set the child is already reaped, and its pid may by now belong to another process.
  if (!FEnd && FPid > 0) {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
  std::remove(FOutPath.c_str());
  std::remove(FErrPath.c_str());
}

void TChildProcess::Signal(int signal) const {
  kill(FPid, signal);
}

std::optional<TEnd> TChildProcess::WaitEnd(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!FEnd) {
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      FEnd = WIFEXITED(status) ? TEnd{true, WEXITSTATUS(status)} : TEnd{false, WTERMSIG(status)};
      break;
    }
    // Checked after waitpid, so a timeout of 0 still polls once; Running depends on that.
    if (std::chrono::steady_clock::now() >= deadline) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return FEnd;
}

bool TChildProcess::Running() {
  return !WaitEnd(std::chrono::milliseconds(0));
}

std::string TChildProcess::Stdout() const {
  return ReadFile(FOutPath);
}

std::string TChildProcess::Stderr() const {
  return ReadFile(FErrPath);
}

}  // namespace testprocess
