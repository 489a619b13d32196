#include "idle/saver_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "saver/program_error.h"

namespace idle {

namespace {

// In the new process, before exec: only async-signal-safe calls.
[[noreturn]] void RunSaver(pid_t service, const char* glyphOption) {
  // Dies with the service; a service that died before this line was reached
  // has a new parent already, and the saver must not start at all.
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != service) {
    _exit(127);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const char* const argv[] = {"vimb", "--fullscreen", glyphOption, nullptr};
  execv("/proc/self/exe", const_cast<char* const*>(argv));
  constexpr char Message[] = "vimb: cannot run the saver (/proc/self/exe)\n";
  const ssize_t ignored = write(STDERR_FILENO, Message, sizeof Message - 1);
  (void)ignored;
  _exit(127);
}

}  // namespace

std::string TSaverEnd::Text() const {
  if (Exited) {
    return "status " + std::to_string(Status);
  }
  const char* name = sigabbrev_np(Status);
  return std::string("signal ") +
         (name != nullptr ? "SIG" + std::string(name) : std::to_string(Status));
}

TSaverProcess::TSaverProcess(TEventLoop& loop, settings::TGlyphChoice glyphs,
                             std::function<void(const TSaverEnd&)> ended) {
  const char* glyphOption = glyphs == settings::TGlyphChoice::Integers ? "--integers" : "--bits";
  const pid_t service = getpid();
  std::fflush(nullptr);
  FPid = fork();
  if (FPid < 0) {
    throw saver::TProgramError(std::string("cannot start the saver: ") + std::strerror(errno),
                               saver::StatusFailure);
  }
  if (FPid == 0) {
    RunSaver(service, glyphOption);
  }
  FWatch = loop.AddChild(FPid, [this, ended = std::move(ended)](const siginfo_t& info) {
    FReaped = true;
    TSaverEnd end;
    end.Exited = info.si_code == CLD_EXITED;
    end.Status = info.si_status;
    ended(end);
  });
}

void TSaverProcess::End() {
  if (!FReaped) {
    kill(FPid, SIGTERM);
  }
}

TSaverProcess::~TSaverProcess() {
  FWatch.reset();
  if (FReaped) {
    return;
  }
  // The saver ends at once on SIGTERM; one that does not within two seconds
  // is killed.
  kill(FPid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(FPid, nullptr, WNOHANG) != 0) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(FPid, SIGKILL);
  waitpid(FPid, nullptr, 0);
}

}  // namespace idle
