/*
 * Starts the window manager, the displays and the compositor that tests run against as child
 * processes, and ends them when their objects are destroyed. TBackground forks and runs one
 * program; TOpenbox and TWeston each hold one and poll through Await for an outside sign that it
 * is up, throwing when the time runs out. TTwoMonitorDisplay forks by itself, because it learns
 * its display's name through a pipe from the child. A screenshot goes through files in the runtime
 * directory, which lives as long as its TWeston.
 */
#include "desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace x11test {

namespace {

using namespace std::chrono_literals;

// Calls ready about every 20 ms until it returns true or the time is up. The steady clock keeps
// the wait right when the system time is changed.
template <typename TReady>
bool Await(std::chrono::milliseconds timeout, TReady ready) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) {
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// The window manager's check window on the root, or 0.
Window WindowManagerCheck(Display* display) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* value = nullptr;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Window found = 0;
  // Xlib hands out format 32 items as longs, so the value can be read as a Window. A missing
  // property gives a count of 0 and leaves found at 0.
  if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &value) == Success &&
      count == 1) {
    found = *reinterpret_cast<const Window*>(value);
  }
  if (value != nullptr) {
    XFree(value);
  }
  return found;
}

// Gives an empty string when the file cannot be opened, so a log can be polled before its program
// has created it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TBackground::TBackground(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, const std::string& log) {
  FPid = fork();
  if (FPid == 0) {
    for (const std::string& setting : environment) {
      // Splits at the first '=', so a value may contain more of them: "A=b=c" sets A to "b=c".
      const auto eq = setting.find('=');
      setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
    }
    dup2(open("/dev/null", O_RDONLY), 0);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
      args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit keeps this copy of the test process from running its
    // exit handlers or flushing its inherited output buffers a second time.
    _exit(127);
  }
}

TBackground::~TBackground() {
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
}

// With WNOHANG, waitpid returns 0 only while the child still runs. The call that finds it ended
// also reaps it.
bool TBackground::Running() const {
  return waitpid(FPid, nullptr, WNOHANG) == 0;
}

TOpenbox::TOpenbox(const TXServer& x, bool replacing)
    : FProcess(replacing ? std::vector<std::string>{"openbox", "--replace"}
                         : std::vector<std::string>{"openbox"},
               {"DISPLAY=" + x.Name()}, "/dev/null") {
  const Window before = WindowManagerCheck(x.Dpy());
  // When replacing, the old manager's window may still be named on the root, so a nonzero window
  // is not enough: it must differ from the one read above.
  if (!Await(5000ms, [&] {
        const Window now = WindowManagerCheck(x.Dpy());
        return now != 0 && now != before;
      })) {
    throw std::runtime_error("openbox did not start on " + x.Name());
  }
  // It names its check window early in its start-up; the rest (taking the
  // focus itself, framing the windows it finds) follows soon after.
  std::this_thread::sleep_for(300ms);
}

TTwoMonitorDisplay::TTwoMonitorDisplay() {
  int ends[2];
  if (pipe(ends) != 0) {
    throw std::runtime_error("pipe failed");
  }
  FPid = fork();
  if (FPid == 0) {
    close(ends[0]);
    // The script writes the display's name to descriptor 3, which keeps it apart from the output
    // sent to /dev/null below.
    dup2(ends[1], 3);
    const int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, 0);
    dup2(quiet, 1);
    dup2(quiet, 2);
    // The script's cleanup stops Xorg when SIGINT ends the wait.
    const std::string script = std::string("source ") + VIMB_SOURCE_DIR +
                               "/scripts/lib/wine.sh && start_two_monitor_display && "
                               "echo \"$DISPLAY\" >&3 || exit 1; "
                               "sleep infinity & add_cleanup \"kill $!\"; wait $!";
    execlp("bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent's own copy of the write end would keep the pipe open, and the loop below would then
  // wait forever if the script failed without writing a name.
  close(ends[1]);
  char c;
  // Stops at the newline, not at the end of the pipe, since the script lives on after it has
  // written: ":7" and a newline give the name ":7".
  while (read(ends[0], &c, 1) == 1 && c != '\n') {
    FName += c;
  }
  close(ends[0]);
  // No destructor runs for an object whose constructor throws, so the ended child is reaped here.
  if (FName.empty()) {
    waitpid(FPid, nullptr, 0);
    FPid = -1;
    throw std::runtime_error("no two-monitor display (Xorg); see build/logs/xorg-*");
  }
}

TTwoMonitorDisplay::~TTwoMonitorDisplay() {
  if (FPid > 0) {
    kill(FPid, SIGINT);
    waitpid(FPid, nullptr, 0);
  }
}

TWeston::TWeston(int width, int height) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/vimb-weston-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  FRuntimeDir = dir;
  const std::string log = FRuntimeDir + "/weston.log";
  FProcess = std::make_unique<TBackground>(
      std::vector<std::string>{"weston", "--backend=headless-backend.so",
                               "--width=" + std::to_string(width),
                               "--height=" + std::to_string(height), "--use-pixman",
                               "--socket=vimb", "--idle-time=0", "--debug", "--xwayland"},
      std::vector<std::string>{"XDG_RUNTIME_DIR=" + FRuntimeDir}, log);
  // weston names XWayland's display in its log once it listens there.
  const std::regex listening("xserver listening on display (:[0-9]+)");
  const bool ready = Await(10000ms, [&] {
    std::smatch match;
    const std::string text = ReadFile(log);
    if (std::regex_search(text, match, listening)) {
      FXDisplay = match[1];
      return true;
    }
    return false;
  });
  if (!ready) {
    throw std::runtime_error("weston gave no X display:\n" + ReadFile(log));
  }
}

TWeston::~TWeston() {
  // Weston must have ended before its directory goes, since its log and socket lie there; the
  // reset stops it and waits for it.
  FProcess.reset();
  std::filesystem::remove_all(FRuntimeDir);
}

TShot TWeston::Screenshot() const {
  const std::string dir = FRuntimeDir + "/shot";
  // The screenshooter chooses its file's name itself, so it runs in an emptied directory where the
  // loop below finds just the new picture.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  const std::string take = "cd " + dir + " && XDG_RUNTIME_DIR=" + FRuntimeDir +
                           " WAYLAND_DISPLAY=vimb weston-screenshooter >/dev/null 2>&1";
  if (std::system(take.c_str()) != 0) {
    throw std::runtime_error("weston-screenshooter failed");
  }
  std::string png;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    png = entry.path();
  }
  // ImageMagick turns the PNG into a binary PPM: a header, then RGB rows.
  const std::string convert = "convert " + png + " -depth 8 ppm:-";
  FILE* pipe = popen(convert.c_str(), "r");
  if (pipe == nullptr) {
    throw std::runtime_error("cannot run convert");
  }
  int width = 0;
  int height = 0;
  int maximum = 0;
  // A maximum of 255 means one byte per channel, which the three-byte reads below rely on.
  if (std::fscanf(pipe, "P6 %d %d %d", &width, &height, &maximum) != 3 || maximum != 255) {
    pclose(pipe);
    throw std::runtime_error("convert gave no PPM for " + png);
  }
  // Takes the single whitespace byte that ends the header, which fscanf leaves unread. Without
  // this, each pixel would start one byte too early.
  std::fgetc(pipe);
  std::vector<TRgb> pixels(static_cast<std::size_t>(width) * height);
  for (TRgb& p : pixels) {
    unsigned char rgb[3];
    if (std::fread(rgb, 1, 3, pipe) != 3) {
      pclose(pipe);
      throw std::runtime_error("short PPM from convert");
    }
    p = {rgb[0], rgb[1], rgb[2]};
  }
  pclose(pipe);
  return TShot(width, height, std::move(pixels));
}

}  // namespace x11test
