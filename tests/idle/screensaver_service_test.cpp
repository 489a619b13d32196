// org.freedesktop.ScreenSaver served on a real, private session bus: what
// players and browsers rely on, on both paths they use.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "bus_rig.h"
#include "idle/screensaver_service.h"
#include "screensaver_caller.h"

namespace {

using namespace bustest;

constexpr const char* Name = "org.freedesktop.ScreenSaver";
constexpr const char* Interface = "org.freedesktop.ScreenSaver";

class ScreenSaverTest : public testing::TestWithParam<const char*> {
 protected:
  const char* Path() const { return GetParam(); }

  // The service on its own connection, as the idle service runs it.
  void StartService() {
    FService.emplace(
        FLoop.Events(), FProgram.get(), [this] { ++FChanges; }, [this] { ++FUserActivity; });
    FLoop.Settle(FProgram.get());
  }

  TReply Inhibit(sd_bus* caller) { return bustest::Inhibit(FLoop, caller, Path()); }
  TReply UnInhibit(sd_bus* caller, std::uint32_t cookie) {
    return bustest::UnInhibit(FLoop, caller, Path(), cookie);
  }
  bool HeldOff() {
    return FLoop.RunUntil([&] { return FService->HoldsOff(); });
  }
  bool Free() {
    return FLoop.RunUntil([&] { return !FService->HoldsOff(); });
  }
  // Whether it still holds off once everything sent to it so far is handled.
  bool StillHeldOff() {
    FLoop.Settle(FProgram.get());
    return FService->HoldsOff();
  }

  TBusDaemon FDaemon;
  TLoop FLoop;
  idle::unique_bus FProgram = FLoop.Connect(FDaemon.Address());
  idle::unique_bus FCaller = FLoop.Connect(FDaemon.Address());
  std::optional<idle::TScreenSaverService> FService;
  int FChanges = 0;
  int FUserActivity = 0;
};

INSTANTIATE_TEST_SUITE_P(Paths, ScreenSaverTest,
                         testing::Values("/ScreenSaver", "/org/freedesktop/ScreenSaver"),
                         [](const auto& info) {
                           return std::string(info.param) == "/ScreenSaver" ? "ScreenSaver"
                                                                            : "OrgFreedesktop";
                         });

TEST_P(ScreenSaverTest, OwnsTheNameWhereNobodyDoes) {
  StartService();
  EXPECT_TRUE(FService->OwnsName());
  const char* unique = nullptr;
  sd_bus_get_unique_name(FProgram.get(), &unique);
  EXPECT_EQ(NameOwner(FLoop, FCaller.get(), Name), unique);
  EXPECT_FALSE(FService->HoldsOff());
}

TEST_P(ScreenSaverTest, HoldsOffWhileTheCookieIsHeldAndNotAfterUnInhibit) {
  StartService();
  const std::uint32_t cookie = CookieOf(Inhibit(FCaller.get()));
  EXPECT_NE(cookie, 0u);
  ASSERT_TRUE(HeldOff());
  EXPECT_EQ(FChanges, 1);
  ASSERT_TRUE(UnInhibit(FCaller.get(), cookie).Ok());
  ASSERT_TRUE(Free());
  EXPECT_EQ(FChanges, 2);
  // The cookie is gone: a second UnInhibit is refused.
  EXPECT_EQ(UnInhibit(FCaller.get(), cookie).Error, "org.freedesktop.DBus.Error.InvalidArgs");
}

TEST_P(ScreenSaverTest, CookiesGoWhenTheirCallerLeavesTheBus) {
  StartService();
  auto other = FLoop.Connect(FDaemon.Address());
  const std::uint32_t first = CookieOf(Inhibit(FCaller.get()));
  const std::uint32_t second = CookieOf(Inhibit(other.get()));
  const std::uint32_t third = CookieOf(Inhibit(other.get()));
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);
  ASSERT_TRUE(HeldOff());
  FCaller.reset();  // leaves without UnInhibit
  EXPECT_TRUE(StillHeldOff()) << "the other caller's cookies still hold";
  ASSERT_TRUE(UnInhibit(other.get(), second).Ok());
  EXPECT_TRUE(StillHeldOff());
  other.reset();
  EXPECT_TRUE(Free());
}

// A player that crashes never calls UnInhibit: its process dies, and the
// bus drops its connection.
TEST_P(ScreenSaverTest, ACallerKilledHoldsNothingOff) {
  StartService();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t player = fork();
  if (player == 0) {
    TLoop loop;
    auto bus = loop.Connect(FDaemon.Address());
    const TReply reply =
        loop.Call(bus.get(), Name, Path(), Interface, "Inhibit", "ss", "player", "a film");
    const char ok = reply.Ok() ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  // The service answers the call in this thread: run it meanwhile.
  char ok = 'n';
  EXPECT_TRUE(FLoop.RunUntil([&] {
    pollfd answer{ready[0], POLLIN, 0};
    return poll(&answer, 1, 0) == 1 && read(ready[0], &ok, 1) == 1;
  }));
  close(ready[0]);
  EXPECT_EQ(ok, 'y');
  EXPECT_TRUE(HeldOff());
  kill(player, SIGKILL);
  waitpid(player, nullptr, 0);
  EXPECT_TRUE(Free());
}

TEST_P(ScreenSaverTest, AnUnknownCookieIsAnErrorAndChangesNothing) {
  StartService();
  auto other = FLoop.Connect(FDaemon.Address());
  const std::uint32_t cookie = CookieOf(Inhibit(FCaller.get()));
  ASSERT_TRUE(HeldOff());
  for (const std::uint32_t unknown : {0u, cookie + 1, 0xffffffffu}) {
    const TReply reply = UnInhibit(FCaller.get(), unknown);
    EXPECT_EQ(reply.Error, "org.freedesktop.DBus.Error.InvalidArgs") << unknown;
  }
  // Another caller's cookie is not this caller's to end.
  EXPECT_EQ(UnInhibit(other.get(), cookie).Error, "org.freedesktop.DBus.Error.InvalidArgs");
  EXPECT_TRUE(StillHeldOff());
  EXPECT_EQ(FChanges, 1);
  EXPECT_TRUE(UnInhibit(FCaller.get(), cookie).Ok());
  EXPECT_TRUE(Free());
}

TEST_P(ScreenSaverTest, WrongArgumentsAreErrorsAndTheServiceStaysUp) {
  StartService();
  struct TCase {
    const char* Member;
    const char* Types;
  };
  for (const TCase& bad :
       {TCase{"Inhibit", ""}, TCase{"Inhibit", "s"}, TCase{"Inhibit", "u"}, TCase{"Inhibit", "sss"},
        TCase{"UnInhibit", ""}, TCase{"UnInhibit", "s"}, TCase{"UnInhibit", "uu"},
        TCase{"GetActive", "u"}, TCase{"SimulateUserActivity", "s"}, TCase{"NoSuchMethod", ""}}) {
    auto call = TLoop::NewCall(FCaller.get(), Name, Path(), Interface, bad.Member);
    for (const char* type = bad.Types; *type != '\0'; ++type) {
      if (*type == 's') {
        TLoop::Append(call.get(), "s", "x");
      } else {
        TLoop::Append(call.get(), "u", 7u);
      }
    }
    const TReply reply = FLoop.Call(FCaller.get(), call.get());
    EXPECT_FALSE(reply.Error.empty()) << bad.Member << "(" << bad.Types << ") was taken";
  }
  EXPECT_FALSE(StillHeldOff());
  EXPECT_EQ(FChanges, 0);
  EXPECT_EQ(FUserActivity, 0);
  // Still serving.
  const std::uint32_t cookie = CookieOf(Inhibit(FCaller.get()));
  EXPECT_TRUE(HeldOff());
  EXPECT_TRUE(UnInhibit(FCaller.get(), cookie).Ok());
}

TEST_P(ScreenSaverTest, GetActiveAndActiveChangedFollowTheSaver) {
  StartService();
  const TActiveChangedWatch seen(FCaller.get(), Path());
  auto active = [&] { return GetActive(FLoop, FCaller.get(), Path()); };
  EXPECT_EQ(active(), 0);
  FService->SetActive(true);
  EXPECT_TRUE(FLoop.RunUntil([&] { return seen.Signals() == 1; }));
  EXPECT_EQ(seen.Last(), 1);
  EXPECT_EQ(active(), 1);
  FService->SetActive(true);  // no change, no signal
  FService->SetActive(false);
  EXPECT_TRUE(FLoop.RunUntil([&] { return seen.Signals() >= 2; }));
  EXPECT_EQ(seen.Signals(), 2);
  EXPECT_EQ(seen.Last(), 0);
  EXPECT_EQ(active(), 0);
}

TEST_P(ScreenSaverTest, SimulateUserActivityReachesTheService) {
  StartService();
  EXPECT_TRUE(FLoop.Call(FCaller.get(), Name, Path(), Interface, "SimulateUserActivity", "").Ok());
  EXPECT_EQ(FUserActivity, 1);
  EXPECT_FALSE(FService->HoldsOff());
}

// GNOME, KDE and Xfce serve the name themselves: a second owner started
// first keeps it, and the service holds nothing off. Should that owner
// leave the bus, the service takes the name.
TEST_P(ScreenSaverTest, AnOwnerStartedFirstIsLeftAloneAndItsNameTakenWhenItLeaves) {
  auto desktop = FLoop.Connect(FDaemon.Address());
  // As a desktop may: allowing replacement, which the service must not ask for.
  ASSERT_GE(sd_bus_request_name(desktop.get(), Name, SD_BUS_NAME_ALLOW_REPLACEMENT), 0);
  const char* desktopName = nullptr;
  sd_bus_get_unique_name(desktop.get(), &desktopName);
  StartService();
  EXPECT_FALSE(FService->OwnsName());
  EXPECT_EQ(NameOwner(FLoop, FCaller.get(), Name), desktopName);
  // Inhibits go to the desktop (which serves no such object here).
  EXPECT_FALSE(Inhibit(FCaller.get()).Ok());
  EXPECT_FALSE(StillHeldOff());

  desktop.reset();
  ASSERT_TRUE(FLoop.RunUntil([&] { return FService->OwnsName(); }));
  const char* unique = nullptr;
  sd_bus_get_unique_name(FProgram.get(), &unique);
  EXPECT_EQ(NameOwner(FLoop, FCaller.get(), Name), unique);
  const std::uint32_t cookie = CookieOf(Inhibit(FCaller.get()));
  EXPECT_TRUE(HeldOff());
  EXPECT_TRUE(UnInhibit(FCaller.get(), cookie).Ok());
  EXPECT_TRUE(Free());
}

}  // namespace
