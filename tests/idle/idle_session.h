#pragma once

// vimb --idle on a private Xvfb, as root, in a session of its own: a
// private runtime folder and configuration folder, no session or system bus
// unless the test starts one (TBus).
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "program.h"
#include "x_server.h"

namespace idletest {

class TIdleSession {
 public:
  TIdleSession();
  ~TIdleSession();
  TIdleSession(const TIdleSession&) = delete;
  TIdleSession& operator=(const TIdleSession&) = delete;

  const x11test::TXServer& X() const { return FX; }
  const std::string& Folder() const { return FFolder; }
  // $XDG_CONFIG_HOME/vimb/vimb.conf
  std::string ConfigFile() const { return FFolder + "/config/vimb/vimb.conf"; }
  void WriteConfig(const std::string& text) const;

  // The session's variables: DISPLAY, XDG_RUNTIME_DIR, XDG_CONFIG_HOME,
  // HOME; the buses' when started; every other session variable removed.
  std::vector<std::string> Environment() const;
  // vimb with `args` in the session; `environment` changes more.
  std::unique_ptr<x11test::TProgram> Start(const std::vector<std::string>& args,
                                           const std::vector<std::string>& environment = {}) const;
  // Another program (argv[0] a path) in the session.
  std::unique_ptr<testprocess::TChildProcess> StartHelper(
      const std::vector<std::string>& argv) const;

  // A private dbus-daemon as the session bus, or as the system bus.
  void StartSessionBus();
  void StartSystemBus();

 private:
  std::string StartBus(const std::string& name);

  std::string FFolder;
  x11test::TXServer FX;
  std::vector<std::unique_ptr<testprocess::TChildProcess>> FBuses;
  std::string FSessionBus;
  std::string FSystemBus;
};

// `command`'s status (sh -c), with DISPLAY of the session.
int RunInSession(const TIdleSession& session, const std::string& command);

}  // namespace idletest
