#include "program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace x11test {

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TempPath(const char* what) {
  char path[] = "/tmp/vimb-test-XXXXXX";
  const int fd = mkstemp(path);
  close(fd);
  return std::string(path) + what;
}

}  // namespace

TProgram::TProgram(const std::vector<std::string>& args,
                   const std::vector<std::string>& environment)
    : FOutPath(TempPath(".out")), FErrPath(TempPath(".err")) {
  FPid = fork();
  if (FPid == 0) {
    // These tests are about X: a compositor of the session they run in
    // (a developer's desktop) stays out unless a test names one.
    unsetenv("WAYLAND_DISPLAY");
    for (const std::string& change : environment) {
      const auto eq = change.find('=');
      if (eq == std::string::npos) {
        unsetenv(change.c_str());
      } else {
        setenv(change.substr(0, eq).c_str(), change.substr(eq + 1).c_str(), 1);
      }
    }
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(open(FOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open(FErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    std::vector<char*> argv{const_cast<char*>(VIMB_PROGRAM)};
    for (const std::string& arg : args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execv(VIMB_PROGRAM, argv.data());
    _exit(127);
  }
}

TProgram::~TProgram() {
  if (!FEnd && FPid > 0) {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
  std::remove(FOutPath.c_str());
  std::remove(FErrPath.c_str());
}

void TProgram::Signal(int signal) const {
  kill(FPid, signal);
}

std::optional<TEnd> TProgram::WaitEnd(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!FEnd) {
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      FEnd = WIFEXITED(status) ? TEnd{true, WEXITSTATUS(status)} : TEnd{false, WTERMSIG(status)};
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return FEnd;
}

bool TProgram::Running() {
  return !WaitEnd(std::chrono::milliseconds(0));
}

std::string TProgram::Stdout() const {
  return ReadFile(FOutPath);
}

std::string TProgram::Stderr() const {
  return ReadFile(FErrPath);
}

}  // namespace x11test
