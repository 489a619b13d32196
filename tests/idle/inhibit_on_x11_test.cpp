// A D-Bus inhibit holds the saver off on X11 too: vimb --idle on a private
// Xvfb (MIT-SCREEN-SAVER), with private session and system buses, as root.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bus_rig.h"
#include "child_process.h"
#include "screensaver_caller.h"
#include "service_log.h"
#include "x_server.h"

namespace {

using namespace std::chrono_literals;
using idletest::Now;
using idletest::TLogLine;

// Seconds, and the same figure as the --timeout argument passed to the service below; change both
// together, or the lower bounds on measured times no longer fit.
constexpr double Timeout = 2;
constexpr const char* Name = "org.freedesktop.ScreenSaver";

// Members are built in declaration order: the display and both buses exist before the
// constructor's body puts their addresses in the environment, and FCaller needs FSessionBus and
// FLoop ahead of it.
class InhibitOnX11Test : public testing::Test {
 protected:
  InhibitOnX11Test() {
    char folder[] = "/tmp/vimb-idle-XXXXXX";
    FHome = mkdtemp(folder) != nullptr ? folder : "/tmp";
    const std::vector<std::string> environment = {
        "PATH=/usr/bin:/bin",
        "HOME=" + FHome,
        "XDG_CONFIG_HOME=" + FHome,
        "XDG_RUNTIME_DIR=" + FHome,
        "DISPLAY=" + FX.Name(),
        "DBUS_SESSION_BUS_ADDRESS=" + FSessionBus.Address(),
        "DBUS_SYSTEM_BUS_ADDRESS=" + FSystemBus.Address(),
    };
    FService = std::make_unique<testprocess::TChildProcess>(
        [&] {
          std::vector<char*> env;
          for (const std::string& setting : environment) {
            env.push_back(const_cast<char*>(setting.c_str()));
          }
          env.push_back(nullptr);
          // execle replaces the environment too, so the service sees just the settings listed
          // above and no variable of the tester's own desktop.
          execle(VIMB_PROGRAM, "vimb", "--idle", "--timeout", "2", static_cast<char*>(nullptr),
                 env.data());
        },
        FHome + "/service");
  }
  ~InhibitOnX11Test() override {
    FService.reset();
    std::error_code ignored;
    std::filesystem::remove_all(FHome, ignored);
  }

  // The first of the service's lines containing `text` at `after` or later.
  std::optional<TLogLine> LineAfter(const std::string& text, double after,
                                    std::chrono::milliseconds timeout = 20s) {
    return bustest::LineAfter(FLoop, *FService, text, after, timeout);
  }
  // A key through XTEST: a fresh idle stretch. The time just before it.
  double Key() {
    const double before = Now();
    const std::string command = "DISPLAY=" + FX.Name() + " xdotool key a";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return before;
  }

  x11test::TXServer FX{1024, 768};
  bustest::TBusDaemon FSessionBus;
  bustest::TBusDaemon FSystemBus;
  bustest::TLoop FLoop;
  idle::unique_bus FCaller = FLoop.Connect(FSessionBus.Address());
  std::string FHome;
  std::unique_ptr<testprocess::TChildProcess> FService;
};

TEST_F(InhibitOnX11Test, ACookieHoldsTheSaverOffUntilUnInhibit) {
  ASSERT_TRUE(LineAfter("MIT-SCREEN-SAVER", 0)) << FService->Stderr();
  // Inhibit is addressed to the name, so it has to wait until the name has an owner.
  ASSERT_TRUE(FLoop.RunUntil([&] {
    return !bustest::NameOwner(FLoop, FCaller.get(), Name).empty();
  })) << FService->Stderr();
  const std::uint32_t cookie =
      bustest::CookieOf(bustest::Inhibit(FLoop, FCaller.get(), "/org/freedesktop/ScreenSaver"));
  // CookieOf gives 0 for a failed reply, so 0 cannot pass as a cookie here.
  ASSERT_NE(cookie, 0u);

  const double key = Key();
  const auto heldOff = LineAfter("held off", key);
  ASSERT_TRUE(heldOff) << FService->Stderr();
  EXPECT_GE(heldOff->Time - key, Timeout);
  // The held-off line comes at least 2 seconds after the key, so this wait reaches 4 seconds or
  // more, two full timeouts.
  FLoop.RunFor(std::chrono::milliseconds(static_cast<int>(Timeout * 1000)));
  EXPECT_FALSE(LineAfter("showing the saver", key, 0ms)) << FService->Stderr();

  const double released = Now();
  ASSERT_TRUE(
      bustest::UnInhibit(FLoop, FCaller.get(), "/org/freedesktop/ScreenSaver", cookie).Ok());
  // Searched from the key, not the release: a saver shown too early is then the line found, and
  // fails the bound below. With a release at 14.0, a line at 13.5 gives -0.5 and one at 16.1 gives
  // 2.1.
  const auto shown = LineAfter("showing the saver", key);
  ASSERT_TRUE(shown) << FService->Stderr();
  EXPECT_GE(shown->Time - released, Timeout) << FService->Stderr();
}

}  // namespace
