#include "program.h"

#include <unistd.h>

#include <cstdlib>

namespace x11test {

namespace {

// A name of its own for the program's output files.
std::string TempPrefix() {
  char path[] = "/tmp/vimb-test-XXXXXX";
  close(mkstemp(path));
  return path;
}

// In the child: the environment changed as asked, then the program.
void ExecProgram(const std::vector<std::string>& args,
                 const std::vector<std::string>& environment) {
  // These tests are about X: a compositor of the session they run in
  // (a developer's desktop) stays out unless a test names one.
  unsetenv("WAYLAND_DISPLAY");
  ChangeEnvironment(environment);
  std::vector<char*> argv{const_cast<char*>(VIMB_PROGRAM)};
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  execv(VIMB_PROGRAM, argv.data());
}

}  // namespace

void ChangeEnvironment(const std::vector<std::string>& changes) {
  for (const std::string& change : changes) {
    const auto eq = change.find('=');
    if (eq == std::string::npos) {
      unsetenv(change.c_str());
    } else {
      setenv(change.substr(0, eq).c_str(), change.substr(eq + 1).c_str(), 1);
    }
  }
}

TProgram::TProgram(const std::vector<std::string>& args,
                   const std::vector<std::string>& environment)
    : TChildProcess([&] { ExecProgram(args, environment); }, TempPrefix()) {}

}  // namespace x11test
