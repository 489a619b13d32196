/*
 * Runs a real Wayland compositor as the test user, with its own session bus and a private runtime
 * directory, and drives it through small client programs. The base constructor makes the
 * directory; the KWin and Mutter constructors prepare their command and call Launch, which returns
 * once a client gets an answer. Launch also learns the bus address, so Run and Start, which pass
 * it on, belong after that point. The destructor ends the process group before it removes the
 * directory.
 */
#include "compositor_rig.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace compositortest {

namespace {

using namespace std::chrono_literals;

// A file that cannot be opened gives empty text, which lets Launch poll for one that does not
// exist yet.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Polls every 50 ms and asks once more after the deadline, so a condition met during the last
// sleep still counts. An exception from the condition passes through to the caller.
template <typename TReady>
bool Await(std::chrono::milliseconds timeout, TReady ready) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) {
      return true;
    }
    std::this_thread::sleep_for(50ms);
  }
  return ready();
}

// The process id separates test programs running side by side, the counter the calls within one of
// them.
std::string UniquePath(const std::string& dir, const char* what) {
  static std::atomic<int> counter{0};
  return dir + "/" + what + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// The user's part of the environment every process of a session gets.
std::vector<std::string> BaseEnvironment(const std::string& runtimeDir) {
  return {"HOME=" + runtimeDir, "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + runtimeDir};
}

}  // namespace

TDbusCompositor::TDbusCompositor() {
  const swaytest::TTestUser& user = swaytest::TestUser();
  // A writable array, because mkdtemp replaces the six X characters in place.
  char dir[] = "/tmp/vimb-desktop-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  FRuntimeDir = dir;
  // A runtime directory must belong to its user and be closed to others, and the compositor runs
  // as the test user.
  if (chown(dir, user.Uid, user.Gid) != 0 || chmod(dir, 0700) != 0) {
    throw std::runtime_error("cannot give " + FRuntimeDir + " to the test user");
  }
}

void TDbusCompositor::Launch(const std::vector<std::string>& command,
                             const std::vector<std::string>& environment) {
  const std::string busFile = FRuntimeDir + "/session-bus";
  // The bus's address, written where the tests read it, then the compositor.
  std::vector<std::string> argv{"dbus-run-session",
                                "--",
                                "sh",
                                "-c",
                                "echo \"$DBUS_SESSION_BUS_ADDRESS\" > " + busFile + "; exec \"$@\"",
                                "sh"};
  // The last "sh" above becomes $0 of the script, so the command appended here is exactly "$@".
  // The exec puts the compositor in the shell's place, leaving no shell between it and the bus
  // runner.
  argv.insert(argv.end(), command.begin(), command.end());
  std::vector<std::string> env = BaseEnvironment(FRuntimeDir);
  env.insert(env.end(), environment.begin(), environment.end());
  FPid = fork();
  if (FPid == 0) {
    setsid();  // its own group: the bus, the compositor and its clients end together
    dup2(open("/dev/null", O_RDONLY), 0);
    const int log =
        open((FRuntimeDir + "/compositor.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, 1);
    dup2(log, 2);
    swaytest::ExecAsUser(argv, env);
  }
  const bool ready = Await(30000ms, [&] {
    // An early end is reported at once with the log instead of after the full 30 s. The call has
    // reaped the process, so FPid is cleared to keep the destructor from signalling an id that may
    // be in use again.
    if (waitpid(FPid, nullptr, WNOHANG) == FPid) {
      FPid = -1;
      throw std::runtime_error(command.front() + " ended at start:\n" + Log());
    }
    if (FBusAddress.empty()) {
      const std::string address = ReadFile(busFile);
      // The file can exist before its text is complete; the newline echo writes last shows that
      // the address is whole.
      if (address.ends_with('\n')) {
        FBusAddress = address.substr(0, address.size() - 1);
      }
    }
    return !FBusAddress.empty() && std::filesystem::exists(FRuntimeDir + "/" + WaylandDisplay());
  });
  if (!ready) {
    throw std::runtime_error(command.front() + " did not come up in 30 s:\n" + Log());
  }
  // It answers a client once it has set up its globals.
  const bool answers = Await(20000ms, [&] {
    try {
      Run({"wayland-info"});
      return true;
    } catch (const std::runtime_error&) {
      return false;
    }
  });
  if (!answers) {
    throw std::runtime_error(command.front() + " takes no clients:\n" + Log());
  }
}

TDbusCompositor::~TDbusCompositor() {
  if (FPid > 0) {
    // The negative id addresses the whole group, which setsid made FPid the leader of.
    kill(-FPid, SIGTERM);
    int status = 0;
    // Waiting also reaps the process. After 5 s without an end it is killed, and the wait that
    // follows can then block without a limit.
    if (!Await(5000ms, [&] { return waitpid(FPid, &status, WNOHANG) == FPid; })) {
      kill(FPid, SIGKILL);
      waitpid(FPid, &status, 0);
    }
    kill(-FPid, SIGKILL);  // whatever it started and left
  }
  std::error_code ignored;
  // The error_code form does not throw on a file system error, as suits a destructor.
  std::filesystem::remove_all(FRuntimeDir, ignored);
}

std::vector<std::string> TDbusCompositor::Environment() const {
  std::vector<std::string> environment = BaseEnvironment(FRuntimeDir);
  environment.push_back("WAYLAND_DISPLAY=" + WaylandDisplay());
  environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + FBusAddress);
  return environment;
}

std::string TDbusCompositor::Log() const {
  return ReadFile(FRuntimeDir + "/compositor.log");
}

std::string TDbusCompositor::UserCopy(const std::string& path) const {
  const std::string copy = FRuntimeDir + "/" + std::filesystem::path(path).filename().string();
  // A plain copy: it also drops a file capability, which exec refuses in a
  // container (the packaged kwin_wayland carries one).
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  // Lets the test user read and run the copy, whatever the mode of the source.
  chmod(copy.c_str(), 0755);
  return copy;
}

std::string TDbusCompositor::Run(const std::vector<std::string>& argv) const {
  TUserProcess process(argv, Environment(), UniquePath(FRuntimeDir, "run"));
  const auto end = process.WaitEnd(20000ms);
  // An empty result means the time ran out. A program that ended in some way other than a plain
  // exit fails too, as does a nonzero code.
  if (!end || !end->Exited || end->Code != 0) {
    throw std::runtime_error(argv.front() + " failed" + (end ? "" : " (no end in 20 s)") + ": " +
                             process.Stderr());
  }
  return process.Stdout();
}

std::unique_ptr<TUserProcess> TDbusCompositor::Start(
    const std::vector<std::string>& argv, const std::vector<std::string>& environment) const {
  std::vector<std::string> env = Environment();
  for (const std::string& change : environment) {
    // The name keeps its "=", so a change to HOME= does not drop a variable whose name merely
    // begins with HOME. Each change must contain "=", for without one the prefix is empty and
    // matches the whole list.
    const std::string name = change.substr(0, change.find('=') + 1);
    std::erase_if(env, [&](const std::string& s) { return s.starts_with(name); });
    env.push_back(change);
  }
  return std::make_unique<TUserProcess>(argv, env, UniquePath(FRuntimeDir, "program"));
}

TKWin::TKWin(const TKWinOptions& options) {
  // KWin answers ScreenShot2 only for a program a desktop file lists with
  // the interface; kbuildsycoca5 makes the services database it reads.
  FScreenshot = UserCopy(VIMB_KWIN_SCREENSHOT);
  FPointer = UserCopy(VIMB_KWIN_POINTER);
  const std::string applications = RuntimeDir() + "/.local/share/applications";
  std::filesystem::create_directories(applications);
  {
    std::ofstream desktop(applications + "/vimb-kwin-screenshot.desktop");
    desktop << "[Desktop Entry]\nType=Application\nName=vimb test screenshots\n"
            << "Exec=" << FScreenshot << "\nNoDisplay=true\n"
            << "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n";
  }
  const swaytest::TTestUser& user = swaytest::TestUser();
  // These files were made by the test program itself and are handed to the test user. The iterator
  // visits what lies below .local but not .local itself, hence the extra chown after the loop.
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(RuntimeDir() + "/.local")) {
    chown(entry.path().c_str(), user.Uid, user.Gid);
  }
  chown((RuntimeDir() + "/.local").c_str(), user.Uid, user.Gid);
  // Must finish before Launch, so that KWin finds the database at start. It gets the base
  // environment, as there is no bus or display yet.
  TUserProcess sycoca({"kbuildsycoca5", "--noincremental"}, BaseEnvironment(RuntimeDir()),
                      UniquePath(RuntimeDir(), "sycoca"));
  const auto built = sycoca.WaitEnd(60000ms);
  if (!built || !built->Exited || built->Code != 0) {
    throw std::runtime_error("kbuildsycoca5 failed: " + sycoca.Stderr());
  }
  // A stream writes 1.5 as "1.5", where std::to_string would give "1.500000".
  std::ostringstream scale;
  scale << options.Scale;
  Launch({UserCopy("/usr/bin/kwin_wayland"), "--virtual", "--width", std::to_string(options.Width),
          "--height", std::to_string(options.Height), "--scale", scale.str(), "--socket",
          WaylandDisplay()},
         {"KWIN_WAYLAND_NO_PERMISSION_CHECKS=1"});
}

// The helper writes the picture as PPM to its standard output, which Run returns.
TPicture TKWin::Shot() const {
  return swaytest::PictureFromPpm(Run({FScreenshot, OutputName()}),
                                  "KWin's screenshot of " + OutputName());
}

// Flattens the points into one argument list: (10, 20) and (30, 40) become 10 20 30 40, all
// handled by a single run of the helper.
void TKWin::MovePointer(const std::vector<std::pair<int, int>>& points) const {
  std::vector<std::string> argv{FPointer};
  for (const auto& [x, y] : points) {
    argv.push_back(std::to_string(x));
    argv.push_back(std::to_string(y));
  }
  Run(argv);
}

TMutter::TMutter(const std::vector<std::pair<int, int>>& monitors) {
  std::vector<std::string> command{"mutter", "--headless", "--wayland", "--no-x11",
                                   "--wayland-display=" + WaylandDisplay()};
  // Each pair adds one virtual monitor in list order; 1920 and 1080 become "1920x1080".
  for (const auto& [width, height] : monitors) {
    command.push_back("--virtual-monitor");
    command.push_back(std::to_string(width) + "x" + std::to_string(height));
  }
  Launch(command, {});
}

TColourSurface::TColourSurface(std::unique_ptr<TUserProcess> process)
    : FProcess(std::move(process)) {
  // Compares the whole output so far, so the program must print exactly this one line. It does so
  // after the compositor has processed its first painted buffer.
  const bool ready = Await(10000ms, [&] { return FProcess->Stdout() == "ready\n"; });
  if (!ready) {
    throw std::runtime_error("the coloured surface did not show: " + FProcess->Stderr());
  }
}

}  // namespace compositortest
