// A few minutes of the program in a window of its own, resized now and then:
// its resident memory and the X resources it holds stay flat. Labelled soak
// (and x11); VIMB_SOAK_SECONDS changes the length (120 s).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "program.h"
#include "x_server.h"

namespace x11test {
namespace {

using namespace std::chrono_literals;

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

// What the client owning `window` holds on the server, by kind of resource.
std::map<std::string, int> Resources(Display* display, Window window) {
  int count = 0;
  XResType* types = nullptr;
  std::map<std::string, int> held;
  if (XResQueryClientResources(display, window, &count, &types) != 0) {
    for (int i = 0; i < count; ++i) {
      char* name = XGetAtomName(display, types[i].resource_type);
      held[name] = types[i].count;
      XFree(name);
    }
    XFree(types);
  }
  return held;
}

Window FindByTitle(Display* display, const char* title) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
      char* name = nullptr;
      if (XFetchName(display, children[i], &name) && name != nullptr) {
        found = std::string(name) == title ? children[i] : 0;
        XFree(name);
      }
    }
    XFree(children);
    if (found != 0) {
      return found;
    }
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

TEST(SoakTest, MemoryAndXResourcesStayFlat) {
  const char* seconds = std::getenv("VIMB_SOAK_SECONDS");
  const auto length = std::chrono::seconds(seconds != nullptr ? std::atoi(seconds) : 120);
  TXServer x(1920, 1080);
  TProgram vimb({"--integers"}, {"DISPLAY=" + x.Name(), "XSCREENSAVER_WINDOW"});
  const Window window = FindByTitle(x.Dpy(), "Tazel's Morvix");
  ASSERT_NE(window, 0u) << vimb.Stderr();

  // Past the banner and the first uses of every glyph in every tone.
  std::this_thread::sleep_for(10s);
  const long memoryBefore = ResidentKiB(vimb.Pid());
  const auto resourcesBefore = Resources(x.Dpy(), window);
  const auto end = std::chrono::steady_clock::now() + length;
  int resizes = 0;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(5s);
    // Every new size means a new grid: the path a desktop's changes take.
    XResizeWindow(x.Dpy(), window, 800 + 100 * (resizes % 5), 600 + 50 * (resizes % 3));
    XSync(x.Dpy(), False);
    ++resizes;
    ASSERT_TRUE(vimb.Running()) << vimb.Stderr();
  }
  std::this_thread::sleep_for(1s);
  const long memoryAfter = ResidentKiB(vimb.Pid());
  const auto resourcesAfter = Resources(x.Dpy(), window);

  EXPECT_EQ(resourcesAfter, resourcesBefore);
  EXPECT_FALSE(resourcesBefore.empty());
  // A page or two of slack: the allocator may settle a little.
  EXPECT_LE(memoryAfter - memoryBefore, 64) << memoryBefore << " KiB -> " << memoryAfter << " KiB";
  std::printf("resident %ld -> %ld KiB over %d resizes\n", memoryBefore, memoryAfter, resizes);
}

}  // namespace
}  // namespace x11test
