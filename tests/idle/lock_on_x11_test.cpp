// The session locked after the saver, on X11 (a private Xvfb, as root):
// vimb --idle with lock and lock_command, a real i3lock, and commands that
// fail or never bring a lock up. Times come from the service's own lines.
// gtest first: Xlib's None macro would break its headers.
#include <gtest/gtest.h>
//
#include <X11/Xlib.h>
#include <dirent.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "idle_session.h"
#include "service_log.h"

namespace {

using namespace std::chrono_literals;
using idletest::CountLines;
using idletest::Gone;
using idletest::SaverPid;
using idletest::TIdleSession;
using idletest::WaitForLine;
using idletest::WaitGone;

const std::vector<std::string> Idle2 = {"--idle", "--timeout", "2"};

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The processes named `name` that draw on `display` (a locker forks away
// from its command, so only its name and environment find it).
std::vector<int> ProcessesOn(const std::string& name, const std::string& display) {
  std::vector<int> found;
  DIR* proc = opendir("/proc");
  while (const dirent* entry = proc != nullptr ? readdir(proc) : nullptr) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) {
      continue;
    }
    const std::string folder = "/proc/" + std::to_string(pid);
    const std::string stat = ReadWhole(folder + "/stat");
    const auto state = stat.rfind(") ");
    if (ReadWhole(folder + "/comm") != name + "\n" ||
        (state != std::string::npos && stat.compare(state + 2, 1, "Z") == 0)) {
      continue;
    }
    const std::string environment = ReadWhole(folder + "/environ");
    if (environment.find(std::string("DISPLAY=") + display + '\0') != std::string::npos) {
      found.push_back(pid);
    }
  }
  if (proc != nullptr) {
    closedir(proc);
  }
  return found;
}

// Ends what a test left running on its display.
struct TLockers {
  std::string Display;
  ~TLockers() {
    for (const int pid : ProcessesOn("i3lock", Display)) {
      kill(pid, SIGTERM);
    }
  }
};

// Whether another client can take the keyboard now.
bool KeyboardFree(Display* display) {
  const int grabbed = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                    GrabModeAsync, CurrentTime);
  XUngrabKeyboard(display, CurrentTime);
  XSync(display, False);
  return grabbed == GrabSuccess;
}

TEST(LockOnX11Test, LockedByI3lockOnceTheSaverHasShownItsTime) {
  TIdleSession session;
  const TLockers lockers{session.X().Name()};
  session.WriteConfig("lock = 2\nlock_command = i3lock -c 000000\n");
  const auto service = session.Start(Idle2);
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  const auto locking = WaitForLine(*service, "locking the session: i3lock", 20s);
  ASSERT_TRUE(locking) << service->Stderr();
  EXPECT_GE(locking->Time - shown->Time, 2.0) << service->Stderr();
  // The saver goes only once i3lock has forked, holding the input.
  const auto up = WaitForLine(*service, "the lock is up: ending the saver", 20s);
  ASSERT_TRUE(up) << service->Stderr();
  EXPECT_NE(up->Text.find("lock_command ended with status 0"), std::string::npos) << up->Text;
  EXPECT_TRUE(WaitGone(SaverPid(*shown), 10s));
  ASSERT_FALSE(ProcessesOn("i3lock", session.X().Name()).empty()) << service->Stderr();
  EXPECT_FALSE(KeyboardFree(session.X().Dpy()));
  // While its own locker runs, the service shows no saver over it or under
  // it: a key at the lock, then a whole idle time.
  ASSERT_EQ(idletest::RunInSession(session, "xdotool key a"), 0);
  EXPECT_TRUE(WaitForLine(*service, "held off: the saver does not show", 20s))
      << service->Stderr();
  EXPECT_EQ(CountLines(*service, "showing the saver"), 1) << service->Stderr();

  // Unlocked (the locker gone, the user typing), the next idle stretch
  // shows the saver again.
  for (const int pid : ProcessesOn("i3lock", session.X().Name())) {
    kill(pid, SIGTERM);
  }
  ASSERT_TRUE(WaitForLine(*service, "the locker has ended", 20s)) << service->Stderr();
  ASSERT_EQ(idletest::RunInSession(session, "xdotool key a"), 0);
  EXPECT_TRUE(WaitForLine(*service, "showing the saver", 20s, 2)) << service->Stderr();
}

TEST(LockOnX11Test, InputWithinTheGraceEndsTheSaverWithNoLock) {
  TIdleSession session;
  const TLockers lockers{session.X().Name()};
  session.WriteConfig("lock = 20\nlock_command = i3lock -c 000000\n");
  const auto service = session.Start(Idle2);
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  ASSERT_EQ(idletest::RunInSession(session, "xdotool key a"), 0);
  const auto ended = WaitForLine(*service, "the saver ended", 20s);
  ASSERT_TRUE(ended) << service->Stderr();
  ASSERT_LT(ended->Time - shown->Time, 20.0) << service->Stderr();
  // Its lock never comes. (The next stretch shows the saver 2 s later and
  // counts 20 s of its own.)
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(CountLines(*service, "locking"), 0) << service->Stderr();
  EXPECT_TRUE(ProcessesOn("i3lock", session.X().Name()).empty());
}

// A lock that fails or never comes is said once, and the saver stays over
// the desktop: never uncovered without a lock.
struct TFailedLock {
  const char* Name;
  const char* Command;
  const char* Says;
  std::chrono::seconds Within;
};

class LockFailureTest : public ::testing::TestWithParam<TFailedLock> {};

TEST_P(LockFailureTest, TheSaverStaysAndOneLineSaysWhy) {
  TIdleSession session;
  session.WriteConfig(std::string("lock = 1\nlock_command = ") + GetParam().Command + "\n");
  const auto service = session.Start(Idle2);
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  const auto failed = WaitForLine(*service, "the session could not be locked", GetParam().Within);
  ASSERT_TRUE(failed) << service->Stderr();
  EXPECT_NE(failed->Text.find(GetParam().Says), std::string::npos) << failed->Text;
  EXPECT_NE(failed->Text.find("the saver stays until input"), std::string::npos) << failed->Text;
  std::this_thread::sleep_for(2s);
  EXPECT_FALSE(Gone(SaverPid(*shown))) << service->Stderr();
  EXPECT_EQ(CountLines(*service, "could not be locked"), 1) << service->Stderr();
  // The user back ends it, as any saver.
  ASSERT_EQ(idletest::RunInSession(session, "xdotool key a"), 0);
  EXPECT_TRUE(WaitGone(SaverPid(*shown), 20s)) << service->Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LockFailureTest,
    ::testing::Values(TFailedLock{"CommandFails", "exit 3", "lock_command failed (status 3)", 20s},
                      TFailedLock{"NoSuchLocker", "no-such-locker-here -f",
                                  "lock_command failed (status 127)", 20s},
                      TFailedLock{"NeverComes", "sleep 20", "no lock within 10 s", 40s}),
    [](const auto& info) { return info.param.Name; });

// A lock that comes up after its wait ends the saver then: no saver stays
// over a lock.
TEST(LockOnX11Test, ALockThatComesLateStillEndsTheSaver) {
  TIdleSession session;
  session.WriteConfig("lock = 1\nlock_command = sleep 11\n");
  const auto service = session.Start(Idle2);
  const auto shown = WaitForLine(*service, "showing the saver", 20s);
  ASSERT_TRUE(shown) << service->Stderr();
  const auto failed = WaitForLine(*service, "no lock within 10 s", 40s);
  ASSERT_TRUE(failed) << service->Stderr();
  const auto up = WaitForLine(*service, "lock_command ended with status 0", 40s);
  ASSERT_TRUE(up) << service->Stderr();
  EXPECT_NE(up->Text.find("ending the saver"), std::string::npos) << up->Text;
  EXPECT_TRUE(WaitGone(SaverPid(*shown), 10s)) << service->Stderr();
}

// With lock on and neither a command nor logind to lock with, the service
// says so when it starts.
TEST(LockOnX11Test, SaysAtStartWhenNothingCanLock) {
  TIdleSession session;
  session.WriteConfig("lock = 30\n");
  const auto service = session.Start(Idle2);
  const auto said = WaitForLine(*service, "cannot be locked", 20s);
  ASSERT_TRUE(said) << service->Stderr();
  EXPECT_NE(said->Text.find("no system bus"), std::string::npos) << said->Text;
  ASSERT_TRUE(WaitForLine(*service, "watching", 20s)) << service->Stderr();
}

}  // namespace
