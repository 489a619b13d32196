// `vimb --fullscreen` as vimb --idle starts it, on a private Xvfb: it tells
// the service through --input-report-fd of each key, button and movement
// that reaches it (and of nothing else), and on SIGUSR1 hands off to a
// screen locker: it lets go of the keyboard and the pointer, so that i3lock
// can take them, and stays under the locker's window while it goes on.
// GoogleTest before Xlib, whose macros (None) would rename gtest's names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fullscreen_rig.h"
#include "report_socket.h"
#include "x_server.h"

namespace x11test {
namespace {

using namespace std::chrono_literals;
using testprocess::TReportSocket;

constexpr int Width = 800;
constexpr int Height = 600;

template <typename TCase>
requires requires(const TCase& c) {
  std::string_view(c.Name);
}
void PrintTo(const TCase& c, std::ostream* os) {
  *os << c.Name;
}

// A display with the pointer at a known place and the saver started as the
// service starts it, past its set-up.
struct TServiceSaver {
  TServiceSaver() {
    Input(X, "mousemove 400 300");
    Saver = StartFullscreen(X, {"--input-report-fd", Report.SaverFd()});
    Report.SaverStarted();
  }
  TXServer X{Width, Height};
  TReportSocket Report;
  TRunningSaver Saver;
};

// Every byte the saver sends is the same one.
bool OnlyReports(const std::string& bytes) {
  return bytes.find_first_not_of('i') == std::string::npos;
}

// ------------------------------------------------------------ the report

struct TReportCase {
  const char* Name;
  const char* Xdotool;
  bool Ends;
};

constexpr TReportCase ReportCases[] = {
    {"TwoPixels", "mousemove_relative 2 0", false},
    {"ElevenPixels", "mousemove_relative 11 0", true},
    {"Key", "key a", true},
    {"Click", "click 1", true},
    {"Wheel", "click 5", true},
};

class ReportedInputTest : public ::testing::TestWithParam<TReportCase> {};

TEST_P(ReportedInputTest, InputThatReachesTheSaverIsReportedWhetherOrNotItEndsIt) {
  const TReportCase& c = GetParam();
  TServiceSaver rig;
  // Shown under the pointer, it hears where the pointer stands: no input.
  EXPECT_EQ(rig.Report.Await(1000ms), "") << "reported with nobody touching anything";
  Input(rig.X, c.Xdotool);
  const std::string bytes = rig.Report.Await(5000ms);
  EXPECT_FALSE(bytes.empty()) << "nothing reported";
  EXPECT_TRUE(OnlyReports(bytes)) << bytes;
  TProgram& vimb = *rig.Saver.Program;
  if (!c.Ends) {
    EXPECT_FALSE(vimb.WaitEnd(700ms)) << "ended";
    return;
  }
  const auto end = vimb.WaitEnd(3000ms);
  ASSERT_TRUE(end) << "still running";
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0);
  EXPECT_EQ(vimb.Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReportedInputTest, ::testing::ValuesIn(ReportCases),
                         [](const auto& info) { return info.param.Name; });

// ------------------------------------------------------------ the hand-off

// A command's exit status on the display (-1 when it did not exit).
int StatusOn(const TXServer& x, const std::string& command) {
  const int status = std::system(("DISPLAY=" + x.Name() + " " + command).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The root's children, bottom first.
std::vector<Window> Stacking(const TXServer& x) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> windows;
  if (XQueryTree(x.Dpy(), x.Root(), &root, &parent, &children, &count) != 0 &&
      children != nullptr) {
    windows.assign(children, children + count);
    XFree(children);
  }
  return windows;
}

// The top-level window named `name`, or 0.
Window Named(const TXServer& x, const std::string& name) {
  for (const Window window : Stacking(x)) {
    char* text = nullptr;
    if (XFetchName(x.Dpy(), window, &text) && text != nullptr) {
      const bool same = name == text;
      XFree(text);
      if (same) {
        return window;
      }
    }
  }
  return 0;
}

bool StandsOver(const TXServer& x, Window upper, Window lower) {
  const std::vector<Window> stack = Stacking(x);
  const auto u = std::find(stack.begin(), stack.end(), upper);
  const auto l = std::find(stack.begin(), stack.end(), lower);
  return u != stack.end() && l != stack.end() && u > l;
}

// Whether another client could take the keyboard and the pointer now (let
// go at once).
bool InputFree(const TXServer& x) {
  const bool keyboard = XGrabKeyboard(x.Dpy(), x.Root(), False, GrabModeAsync, GrabModeAsync,
                                      CurrentTime) == GrabSuccess;
  const bool pointer = XGrabPointer(x.Dpy(), x.Root(), False, ButtonPressMask, GrabModeAsync,
                                    GrabModeAsync, 0, 0, CurrentTime) == GrabSuccess;
  XUngrabKeyboard(x.Dpy(), CurrentTime);
  XUngrabPointer(x.Dpy(), CurrentTime);
  XSync(x.Dpy(), False);
  return keyboard && pointer;
}

template <typename TReady>
bool Await(std::chrono::milliseconds timeout, TReady ready) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// i3lock forks once it holds the input and goes on without a window
// manager's or a parent's knowledge: its processes on this test's display
// are found by their environment and ended with the test.
class TLockerProcesses {
 public:
  explicit TLockerProcesses(const TXServer& x) : FDisplaySetting("DISPLAY=" + x.Name()) {}
  ~TLockerProcesses() {
    for (const pid_t pid : Find()) {
      kill(pid, SIGKILL);
    }
  }
  TLockerProcesses(const TLockerProcesses&) = delete;
  TLockerProcesses& operator=(const TLockerProcesses&) = delete;

 private:
  std::vector<pid_t> Find() const {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
      return found;
    }
    while (const dirent* entry = readdir(proc)) {
      const std::string dir = std::string("/proc/") + entry->d_name;
      std::ifstream comm(dir + "/comm");
      std::string name;
      if (!std::getline(comm, name) || name != "i3lock") {
        continue;
      }
      std::ifstream environ(dir + "/environ", std::ios::binary);
      const std::string settings((std::istreambuf_iterator<char>(environ)),
                                 std::istreambuf_iterator<char>());
      if (settings.find(FDisplaySetting + '\0') == 0 ||
          settings.find('\0' + FDisplaySetting + '\0') != std::string::npos) {
        found.push_back(std::atoi(entry->d_name));
      }
    }
    closedir(proc);
    return found;
  }

  std::string FDisplaySetting;
};

// The service sends SIGUSR1 as it starts a locker while the saver shows:
// i3lock, which cannot start while the saver holds the input, then takes
// it, and shows over the saver, which goes on under it until it is ended.
TEST(HandOffTest, AfterSigusr1ALockerTakesTheInputAndStaysOverTheSaver) {
  TServiceSaver rig;
  TProgram& vimb = *rig.Saver.Program;
  TLockerProcesses lockers(rig.X);
  EXPECT_NE(StatusOn(rig.X, "i3lock -c 000000"), 0) << "i3lock took the input from the saver";
  ASSERT_TRUE(vimb.Running()) << vimb.Stderr();

  vimb.Signal(SIGUSR1);
  ASSERT_TRUE(Await(5000ms, [&] { return InputFree(rig.X); })) << "the saver holds the input";
  ASSERT_EQ(StatusOn(rig.X, "i3lock -c 000000"), 0) << "i3lock could not take the input";
  Window locker = 0;
  ASSERT_TRUE(Await(5000ms, [&] { return (locker = Named(rig.X, "i3lock")) != 0; }));
  ASSERT_TRUE(Await(5000ms, [&] { return StandsOver(rig.X, locker, rig.Saver.Id); }));

  // The saver raising itself would cover the locker's window, however
  // briefly (i3lock raises itself back).
  XSelectInput(rig.X.Dpy(), locker, VisibilityChangeMask);
  XSync(rig.X.Dpy(), False);
  std::this_thread::sleep_for(1000ms);
  int covered = 0;
  while (XPending(rig.X.Dpy()) > 0) {
    XEvent event;
    XNextEvent(rig.X.Dpy(), &event);
    covered += event.type == VisibilityNotify && event.xvisibility.window == locker &&
               event.xvisibility.state != VisibilityUnobscured;
  }
  EXPECT_EQ(covered, 0) << "the locker's window was covered";
  EXPECT_TRUE(StandsOver(rig.X, locker, rig.Saver.Id));
  ASSERT_TRUE(vimb.Running()) << vimb.Stderr();

  // Ended by the service, by the signal as ever.
  vimb.Signal(SIGTERM);
  const auto end = vimb.WaitEnd(2000ms);
  ASSERT_TRUE(end);
  EXPECT_FALSE(end->Exited);
  EXPECT_EQ(end->Code, SIGTERM);
  EXPECT_EQ(vimb.Stderr(), "");
}

// Handed off with no locker come (yet), input that reaches the saver still
// ends it by its own rules.
TEST(HandOffTest, AfterSigusr1AKeyStillEndsTheSaver) {
  TServiceSaver rig;
  TProgram& vimb = *rig.Saver.Program;
  vimb.Signal(SIGUSR1);
  ASSERT_TRUE(Await(5000ms, [&] { return InputFree(rig.X); })) << "the saver holds the input";
  Input(rig.X, "key a");
  EXPECT_FALSE(rig.Report.Await(5000ms).empty()) << "nothing reported";
  const auto end = vimb.WaitEnd(3000ms);
  ASSERT_TRUE(end) << "still running";
  EXPECT_TRUE(end->Exited);
  EXPECT_EQ(end->Code, 0);
}

}  // namespace
}  // namespace x11test
