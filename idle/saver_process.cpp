#include "idle/saver_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "saver/program_error.h"

namespace idle {

namespace {

// The descriptor the saver reports input on, in its process.
constexpr int SaverReportFd = 3;

// In the new process, before exec: only async-signal-safe calls.
[[noreturn]] void RunSaver(pid_t service, const char* glyphOption, int reports) {
  // Dies with the service; a service that died before this line was reached
  // has a new parent already, and the saver must not start at all.
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != service) {
    _exit(127);
  }
  // dup2 to itself would keep close-on-exec.
  const bool passed = reports == SaverReportFd ? fcntl(reports, F_SETFD, 0) == 0
                                               : dup2(reports, SaverReportFd) == SaverReportFd;
  if (!passed) {
    _exit(127);
  }
  // Only the hand-off stays blocked, until the saver can take it: a
  // SIGUSR1 that comes while it starts waits rather than ending it.
  sigset_t handOff;
  sigemptyset(&handOff);
  sigaddset(&handOff, SIGUSR1);
  sigprocmask(SIG_SETMASK, &handOff, nullptr);
  const char* const argv[] = {"vimb", "--fullscreen", glyphOption, "--input-report-fd",
                              "3",    nullptr};
  execv("/proc/self/exe", const_cast<char* const*>(argv));
  constexpr char Message[] = "vimb: cannot run the saver (/proc/self/exe)\n";
  const ssize_t ignored = write(STDERR_FILENO, Message, sizeof Message - 1);
  (void)ignored;
  _exit(127);
}

}  // namespace

TSaverProcess::TSaverProcess(TEventLoop& loop, settings::TGlyphChoice glyphs,
                             std::function<void(const TProcessEnd&)> ended,
                             std::function<void()> inputReached) {
  const char* glyphOption = glyphs == settings::TGlyphChoice::Integers ? "--integers" : "--bits";
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0) {
    throw saver::TProgramError(std::string("cannot start the saver: ") + std::strerror(errno),
                               saver::StatusFailure);
  }
  FReports.Reset(pair[0]);
  const saver::TFileDescriptor saverEnd(pair[1]);
  const pid_t service = getpid();
  std::fflush(nullptr);
  FPid = fork();
  if (FPid < 0) {
    throw saver::TProgramError(std::string("cannot start the saver: ") + std::strerror(errno),
                               saver::StatusFailure);
  }
  if (FPid == 0) {
    RunSaver(service, glyphOption, saverEnd.Get());
  }
  FReportWatch = loop.AddIo(FReports.Get(), EPOLLIN,
                            [this, inputReached = std::move(inputReached)](std::uint32_t) {
                              char bytes[64];
                              ssize_t n = 0;
                              bool reached = false;
                              while ((n = read(FReports.Get(), bytes, sizeof bytes)) > 0) {
                                reached = true;
                              }
                              if (n == 0) {
                                // The saver has gone: nothing more to hear.
                                FReportWatch.reset();
                              }
                              if (reached) {
                                inputReached();
                              }
                            });
  FWatch = loop.AddChild(FPid, [this, ended = std::move(ended)](const siginfo_t& info) {
    FReaped = true;
    ended(TProcessEnd::From(info));
  });
}

void TSaverProcess::End() {
  if (!FReaped) {
    kill(FPid, SIGTERM);
  }
}

void TSaverProcess::HandOff() {
  if (!FReaped) {
    kill(FPid, SIGUSR1);
  }
}

TSaverProcess::~TSaverProcess() {
  FWatch.reset();
  FReportWatch.reset();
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
