/*
 * Gives a test a private desktop session: an X server, a temporary folder for runtime and
 * configuration files, and D-Bus daemons on request. Programs started in it get an environment
 * built anew at each start from what exists then, so a bus has to be started before the program
 * that should use it. The destructor drops the buses first and then deletes the folder.
 */
#include "idle_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace idletest {

namespace {

// mkdtemp replaces the X's in place, so it needs a writable array and not a string literal.
std::string MakeFolder() {
  char path[] = "/tmp/vimb-idle-XXXXXX";
  if (mkdtemp(path) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  return path;
}

}  // namespace

TIdleSession::TIdleSession() : FFolder(MakeFolder()), FX(1024, 768) {
  mkdir((FFolder + "/runtime").c_str(), 0700);
  std::filesystem::create_directories(FFolder + "/config/vimb");
}

TIdleSession::~TIdleSession() {
  FBuses.clear();
  // With an error_code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(FFolder, ignored);
}

void TIdleSession::WriteConfig(const std::string& text) const {
  std::ofstream(ConfigFile()) << text;
}

// Bare names unset a variable, so the tester's own Wayland display, login session and buses do not
// reach the programs under test.
std::vector<std::string> TIdleSession::Environment() const {
  return {
      "DISPLAY=" + FX.Name(),
      "XDG_RUNTIME_DIR=" + FFolder + "/runtime",
      "XDG_CONFIG_HOME=" + FFolder + "/config",
      "HOME=" + FFolder,
      "WAYLAND_DISPLAY",
      "XDG_SESSION_ID",
      FSessionBus.empty() ? "DBUS_SESSION_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS=" + FSessionBus,
      FSystemBus.empty() ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SYSTEM_BUS_ADDRESS=" + FSystemBus};
}

std::unique_ptr<x11test::TProgram> TIdleSession::Start(
    const std::vector<std::string>& args, const std::vector<std::string>& environment) const {
  std::vector<std::string> all = Environment();
  // Added last, so that a caller can change what the session sets.
  all.insert(all.end(), environment.begin(), environment.end());
  return std::make_unique<x11test::TProgram>(args, all);
}

std::unique_ptr<testprocess::TChildProcess> TIdleSession::StartHelper(
    const std::vector<std::string>& argv) const {
  const std::vector<std::string> environment = Environment();
  return std::make_unique<testprocess::TChildProcess>(
      [&] {
        x11test::ChangeEnvironment(environment);
        std::vector<char*> args;
        for (const std::string& arg : argv) {
          args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        // Takes a full path, as PATH is not searched. It returns only on failure; 127 is the
        // shell's status for a command not found.
        execv(args[0], args.data());
        _exit(127);
      },
      FFolder + "/helper-" + std::to_string(FBuses.size()) + "-" +
          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
}

std::string TIdleSession::StartBus(const std::string& name) {
  const std::string socket = FFolder + "/" + name + "-bus";
  const std::string address = "unix:path=" + socket;
  FBuses.push_back(StartHelper(
      {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address}));
  // The socket's appearance shows that the daemon is up; it gets 200 * 25 ms = 5 s.
  for (int i = 0; i < 200 && access(socket.c_str(), F_OK) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  if (access(socket.c_str(), F_OK) != 0) {
    throw std::runtime_error("dbus-daemon did not start: " + FBuses.back()->Stderr());
  }
  return address;
}

void TIdleSession::StartSessionBus() {
  FSessionBus = StartBus("session");
}

void TIdleSession::StartSystemBus() {
  FSystemBus = StartBus("system");
}

int RunInSession(const TIdleSession& session, const std::string& command) {
  const std::string line = "DISPLAY=" + session.X().Name() + " " + command;
  // The result is a wait status, not an exit code; 0 means success.
  return std::system(line.c_str());
}

}  // namespace idletest
