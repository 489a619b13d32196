#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "idle/event_loop.h"
#include "idle/process_end.h"

namespace idle {

// The locker the user named (lock_command), run as swayidle runs its
// commands: `/bin/sh -c COMMAND`, in the service's environment. The command
// ends once the lock is up (swaylock -f, i3lock: they fork then); what it
// leaves running, the locker itself, the service adopts (it is the child
// subreaper of what it starts) and watches, so it knows its own lock is
// there until the last of those processes has gone. The locker is never
// ended by the service, not even when the service goes.
class TLockCommand {
 public:
  struct TReports {
    // The command ended: the lock is up when it succeeded. Running() then
    // tells whether it left a locker running.
    std::function<void(const TProcessEnd& end)> Done;
    // The last process the command left running has gone: the lock is over.
    std::function<void()> LockerGone;
  };
  // Throws TProgramError when no process can be started. `keep` lists
  // children of the service that are not the locker's (the saver).
  TLockCommand(TEventLoop& loop, const std::string& command, TReports reports,
               std::function<std::vector<pid_t>()> keep);
  TLockCommand(const TLockCommand&) = delete;
  TLockCommand& operator=(const TLockCommand&) = delete;

  // Whether the command or what it left still runs.
  bool Running() const { return !FWatches.empty(); }

 private:
  void Watch(pid_t pid, std::function<void(const siginfo_t&)> ended);
  // Watches the children the command left to the service.
  void Adopt();

  TEventLoop& FLoop;
  TReports FReports;
  std::function<std::vector<pid_t>()> FKeep;
  pid_t FCommand = -1;
  bool FAdopted = false;
  std::map<pid_t, unique_event_source> FWatches;
};

// Makes the service the child subreaper of what it starts, so that a locker
// that forks away from its command is adopted by it (PR_SET_CHILD_SUBREAPER).
void AdoptOrphans();

}  // namespace idle
