#include "idle/lock_command.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "saver/program_error.h"

namespace idle {

namespace {

// The service's children now, from every thread's list.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) {
    return children;
  }
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') {
      continue;
    }
    std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
    pid_t pid = 0;
    while (list >> pid) {
      children.push_back(pid);
    }
  }
  closedir(tasks);
  return children;
}

}  // namespace

void AdoptOrphans() {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
}

TLockCommand::TLockCommand(TEventLoop& loop, const std::string& command, TReports reports,
                           std::function<std::vector<pid_t>()> keep)
    : FLoop(loop), FReports(std::move(reports)), FKeep(std::move(keep)) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    throw saver::TProgramError(std::string("cannot run lock_command: ") + std::strerror(errno),
                               saver::StatusFailure);
  }
  if (pid == 0) {
    // Only async-signal-safe calls here. Signals as a shell gets them.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  FCommand = pid;
  Watch(pid, [this](const siginfo_t& info) {
    // What the command left running has been adopted by now: its parent,
    // the command, has gone.
    Adopt();
    FReports.Done(TProcessEnd::From(info));
  });
}

void TLockCommand::Watch(pid_t pid, std::function<void(const siginfo_t&)> ended) {
  // The loop runs a copy of the callback, which may free its own watch. The
  // process is reaped only after it: until then it is still listed among
  // the children, and its watch keeps Adopt from watching it twice.
  FWatches[pid] = FLoop.AddChild(pid, [this, pid, ended = std::move(ended)](const siginfo_t& info) {
    ended(info);
    FWatches.erase(pid);
    if (FAdopted && FWatches.empty()) {
      FAdopted = false;
      FReports.LockerGone();
    }
  });
}

void TLockCommand::Adopt() {
  const std::vector<pid_t> keep = FKeep();
  for (const pid_t pid : Children()) {
    if (pid == FCommand || FWatches.contains(pid) ||
        std::find(keep.begin(), keep.end(), pid) != keep.end()) {
      continue;
    }
    FAdopted = true;
    // It may leave another behind.
    Watch(pid, [this](const siginfo_t&) { Adopt(); });
  }
}

}  // namespace idle
