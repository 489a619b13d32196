// The desktop's lock state, from stand-in lockers on a private session bus
// (GNOME's org.gnome.ScreenSaver, kscreenlocker's
// org.freedesktop.ScreenSaver) and a stand-in logind on a private system
// bus; and asking logind to lock the session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "bus_rig.h"
#include "idle/desktop_lock.h"
#include "idle/screensaver_service.h"
#include "stand_ins.h"

namespace {

using namespace bustest;

constexpr const char* Session = "c7";

// What the lock reported, in order: "Locked", "Unlocked", "LockAsked".
class TReports {
 public:
  // The callbacks capture this object's address, so it must stay in place and outlive the lock it
  // is handed to.
  idle::TDesktopLockReports Get() {
    return {[this](const std::string& what) { Add("Locked", what); },
            [this](const std::string& what) { Add("Unlocked", what); },
            [this](const std::string& what) { Add("LockAsked", what); }};
  }
  const std::vector<std::string>& Kinds() const { return FKinds; }
  const std::string& LastWhat() const { return FLastWhat; }

 private:
  void Add(const char* kind, const std::string& what) {
    FKinds.push_back(kind);
    FLastWhat = what;
  }
  // Every report is kept, repeats included, so comparing the whole list also catches a second
  // "Locked" without an "Unlocked" between.
  std::vector<std::string> FKinds;
  std::string FLastWhat;
};

using TKinds = std::vector<std::string>;

class DesktopLockBusTest {
 protected:
  // The session's lookup waits for logind's answers: the stand-in answers
  // from a thread of its own meanwhile.
  void StartLock(bool withSystemBus = true) {
    const auto start = [&] {
      // A second call replaces the earlier lock: emplace destroys the old one before it builds the
      // new one.
      FLock.emplace(FLoop.Events(), FSession.get(), withSystemBus ? FSystem.get() : nullptr,
                    FReports.Get());
    };
    if (FLogind && withSystemBus) {
      FLogind->AnswerDuring(start);
    } else {
      start();
    }
  }
  // Once everything sent to the program so far is handled.
  void Settle() {
    // Covers only what the daemon has already sent to these two connections. A message from
    // another connection must have reached the daemon first, so its sender is settled or flushed
    // before this.
    FLoop.Settle(FSession.get());
    FLoop.Settle(FSystem.get());
  }
  // Tells the state and not a change: it also holds if the state was already so. The tests
  // therefore compare the list of reports as well.
  bool LockedBecomes(bool locked) {
    return FLoop.RunUntil([&] { return FLock->Locked() == locked; });
  }

  // The order of these members matters: they are destroyed from the last to the first, so the lock
  // goes before the reports its callbacks write to, the connections it was given and the loop it
  // runs on.
  TBusDaemon FSessionBus;
  TBusDaemon FSystemBus;
  TLoop FLoop;
  idle::unique_bus FSession = FLoop.Connect(FSessionBus.Address());
  idle::unique_bus FSystem = FLoop.Connect(FSystemBus.Address());
  TReports FReports;
  std::optional<TStandInLogind> FLogind;
  std::optional<idle::TDesktopLock> FLock;
};

struct TLocker {
  const char* Name;
  const char* BusName;
  const char* Path;
};

class DesktopLockerTest : public DesktopLockBusTest, public testing::TestWithParam<TLocker> {
 protected:
  void StartLocker(bool active) {
    FLocker.emplace(FLoop, FSessionBus.Address(), GetParam().BusName, GetParam().Path, active);
  }
  // As a member of the derived class it is destroyed before the fixture's loop and bus, which it
  // was built on.
  std::optional<TStandInLocker> FLocker;
};

INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopLockerTest,
    testing::Values(TLocker{"Gnome", "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
                    TLocker{"Kde", "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"}),
    [](const auto& info) { return info.param.Name; });

TEST_P(DesktopLockerTest, ActiveAtTheStartIsLockedUntilActiveChangedSaysOtherwise) {
  // Locked before the lock exists, so no later change announces it: the first "Locked" has to come
  // from asking the locker.
  StartLocker(true);
  StartLock();
  ASSERT_TRUE(LockedBecomes(true));
  EXPECT_EQ(FReports.Kinds(), TKinds{"Locked"});
  EXPECT_NE(FReports.LastWhat().find(GetParam().BusName), std::string::npos);
  FLocker->SetActive(false);
  ASSERT_TRUE(LockedBecomes(false));
  // The extra parentheses keep the macro from splitting the braced list at its comma; a list of
  // one kind needs none.
  EXPECT_EQ(FReports.Kinds(), (TKinds{"Locked", "Unlocked"}));
  FLocker->SetActive(true);
  ASSERT_TRUE(LockedBecomes(true));
  EXPECT_EQ(FReports.Kinds(), (TKinds{"Locked", "Unlocked", "Locked"}));
}

TEST_P(DesktopLockerTest, ALockerThatComesLaterIsAskedAndItsLeavingUnlocks) {
  StartLock();
  // Lets the start's questions be answered on a bus without a locker, so that the locker below
  // really is a late arrival.
  Settle();
  EXPECT_FALSE(FLock->Locked());
  StartLocker(true);
  ASSERT_TRUE(LockedBecomes(true));
  // The locker goes while still active and sends no unlock of its own; without this rule the
  // desktop would count as locked for good.
  FLocker.reset();
  ASSERT_TRUE(LockedBecomes(false));
  EXPECT_EQ(FReports.Kinds(), (TKinds{"Locked", "Unlocked"}));
}

// A program that only pretends: its ActiveChanged, sent to all or
// straight to the service, changes nothing either way.
TEST_P(DesktopLockerTest, AStrangersActiveChangedChangesNothing) {
  StartLocker(false);
  const idle::unique_bus stranger = FLoop.Connect(FSessionBus.Address());
  StartLock();
  Settle();
  const char* program = nullptr;
  ASSERT_GE(sd_bus_get_unique_name(FSession.get(), &program), 0);
  const auto pretend = [&](bool active) {
    // A null destination makes the signal a broadcast; the service's unique name sends it straight
    // to that connection, past any match rule.
    for (const char* destination : {static_cast<const char*>(nullptr), program}) {
      SendActiveChanged(stranger.get(), destination, GetParam().BusName, GetParam().Path, active);
    }
    FLoop.Settle(stranger.get());  // the daemon has passed them on
    Settle();
  };
  pretend(true);
  EXPECT_FALSE(FLock->Locked());
  FLocker->SetActive(true);
  ASSERT_TRUE(LockedBecomes(true));
  // The opposite lie: with the real locker active, a stranger must not be able to unlock either.
  pretend(false);
  EXPECT_TRUE(FLock->Locked());
  EXPECT_EQ(FReports.Kinds(), TKinds{"Locked"});
}

// The service serves org.freedesktop.ScreenSaver itself where no desktop
// does, on the same connection: its own GetActive and ActiveChanged (the
// saver showing) are no lock.
TEST(DesktopLockOwnServiceTest, TheServicesOwnScreenSaverIsNoLocker) {
  TBusDaemon sessionBus;
  TLoop loop;
  const idle::unique_bus session = loop.Connect(sessionBus.Address());
  TReports reports;
  // Both orders, as the name may have its owner when the lock starts or gain it later. The reports
  // are shared by the two rounds and must stay empty through both.
  for (const bool serviceFirst : {true, false}) {
    std::optional<idle::TScreenSaverService> service;
    std::optional<idle::TDesktopLock> lock;
    const auto startService = [&] {
      service.emplace(
          loop.Events(), session.get(), [] {}, [] {});
      ASSERT_TRUE(loop.RunUntil([&] { return service->OwnsName(); }));
      // Makes the service's own saver count as showing, the state that would be taken for a lock
      // if the owner were not recognised as the service itself.
      service->SetActive(true);
    };
    if (serviceFirst) {
      startService();
    }
    lock.emplace(loop.Events(), session.get(), nullptr, reports.Get());
    if (!serviceFirst) {
      loop.Settle(session.get());
      startService();
    }
    // One round trip covers only what was sent before it, while a question, its answer and what
    // follows from that come one after another; hence several rounds before concluding that
    // nothing was reported.
    for (int i = 0; i < 3; ++i) {
      loop.Settle(session.get());  // GetActive, had it been asked, and its answer
    }
    EXPECT_FALSE(lock->Locked()) << (serviceFirst ? "service first" : "lock first");
    EXPECT_TRUE(reports.Kinds().empty());
  }
}

class DesktopLockLogindTest : public DesktopLockBusTest,
                              public testing::TestWithParam<ELogindAnnounces> {
 protected:
  void StartLogind() {
    FLogind.emplace(FLoop, FSystemBus.Address(), GetParam(), "");
    FLogind->AddSession(Session, getpid());
  }
};

INSTANTIATE_TEST_SUITE_P(Announcements, DesktopLockLogindTest,
                         testing::Values(ELogindAnnounces::Value, ELogindAnnounces::NameOnly),
                         [](const auto& info) {
                           return info.param == ELogindAnnounces::Value ? "Value" : "NameOnly";
                         });

TEST_P(DesktopLockLogindTest, LockedHintOfThisSession) {
  StartLogind();
  FLogind->SetLockedHint(true);
  StartLock();
  ASSERT_TRUE(LockedBecomes(true)) << "locked before the start";
  EXPECT_NE(FReports.LastWhat().find("LockedHint"), std::string::npos);
  FLogind->SetLockedHint(false);
  ASSERT_TRUE(LockedBecomes(false));
  FLogind->SetLockedHint(true);
  ASSERT_TRUE(LockedBecomes(true));
  // The hint is still true when logind goes, so the fourth report can only come from its leaving.
  FLogind.reset();
  ASSERT_TRUE(LockedBecomes(false)) << "logind left";
  EXPECT_EQ(FReports.Kinds(), (TKinds{"Locked", "Unlocked", "Locked", "Unlocked"}));
}

// LockSession asks logind to lock this session; logind's Lock signal then
// asks the lockers, which is no lock yet.
TEST_P(DesktopLockLogindTest, LockSessionAsksForThisSessionAndTheLockSignalIsOnlyAsked) {
  StartLogind();
  StartLock();
  EXPECT_EQ(FLock->WhyNoLockSession(), "");
  std::vector<std::string> failures;
  // The callback is for failures only: success shows as logind's Lock signal, reported as
  // "LockAsked".
  FLock->LockSession([&](const std::string& error) { failures.push_back(error); });
  ASSERT_TRUE(FLoop.RunUntil([&] { return !FReports.Kinds().empty(); }));
  EXPECT_EQ(FLogind->LocksAsked(), std::vector<std::string>{TStandInLogind::SessionPath(Session)});
  EXPECT_EQ(FReports.Kinds(), TKinds{"LockAsked"});
  // Gives a late failure or a wrongly reported lock time to arrive before both are ruled out.
  Settle();
  EXPECT_TRUE(failures.empty());
  EXPECT_FALSE(FLock->Locked());
}

TEST_P(DesktopLockLogindTest, ARefusedLockSessionReachesFailed) {
  StartLogind();
  FLogind->RefuseLock("org.freedesktop.DBus.Error.AccessDenied");
  StartLock();
  std::vector<std::string> failures;
  FLock->LockSession([&](const std::string& error) { failures.push_back(error); });
  ASSERT_TRUE(FLoop.RunUntil([&] { return !failures.empty(); }));
  EXPECT_EQ(failures, std::vector<std::string>{"Access denied"});
  EXPECT_EQ(FLogind->LocksAsked(), std::vector<std::string>{TStandInLogind::SessionPath(Session)});
  EXPECT_TRUE(FReports.Kinds().empty());
}

// Without a session in logind, or without a system bus, LockSession says
// why, from the loop as a refusal would come.
TEST_P(DesktopLockLogindTest, NoSessionOrNoSystemBusSaysWhy) {
  // Logind is there but no session is added, so the first round fails for want of a session and
  // the second for want of a bus.
  FLogind.emplace(FLoop, FSystemBus.Address(), GetParam(), "");
  for (const bool systemBus : {true, false}) {
    testing::internal::CaptureStderr();
    StartLock(systemBus);
    testing::internal::GetCapturedStderr();
    const std::string why = systemBus ? "logind knows no session of this service" : "no system bus";
    EXPECT_EQ(FLock->WhyNoLockSession(), why);
    std::vector<std::string> failures;
    FLock->LockSession([&](const std::string& error) { failures.push_back(error); });
    // The callback must not run inside LockSession, so a caller can finish its own step before it
    // hears of the failure.
    EXPECT_TRUE(failures.empty()) << "told before the loop ran";
    ASSERT_TRUE(FLoop.RunUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures, std::vector<std::string>{why});
  }
  EXPECT_TRUE(FLogind->LocksAsked().empty());
}

// Locked while any source says so: unlocked only once the last one stops.
TEST(DesktopLockSourcesTest, UnlockedOnlyOnceNoSourceSaysLocked) {
  TBusDaemon sessionBus;
  TBusDaemon systemBus;
  TLoop loop;
  const idle::unique_bus session = loop.Connect(sessionBus.Address());
  const idle::unique_bus system = loop.Connect(systemBus.Address());
  TStandInLocker locker(loop, sessionBus.Address(), "org.freedesktop.ScreenSaver",
                        "/org/freedesktop/ScreenSaver", false);
  TStandInLogind logind(loop, systemBus.Address(), ELogindAnnounces::Value, "");
  logind.AddSession(Session, getpid());
  TReports reports;
  std::optional<idle::TDesktopLock> started;
  // Starting blocks on logind's answers, which the loop in this thread cannot give meanwhile.
  logind.AnswerDuring(
      [&] { started.emplace(loop.Events(), session.get(), system.get(), reports.Get()); });
  idle::TDesktopLock& lock = *started;
  const auto settle = [&] {
    loop.Settle(session.get());
    loop.Settle(system.get());
  };
  settle();
  locker.SetActive(true);
  ASSERT_TRUE(loop.RunUntil([&] { return lock.Locked(); }));
  logind.SetLockedHint(true);
  // The hint must have reached the daemon before settle makes its round trip, or the locker could
  // stop first and leave a moment with no source locked.
  logind.Flush(loop);
  settle();
  locker.SetActive(false);
  locker.Flush(loop);
  settle();
  // The sources saying locked went from none to one, two and back to one, which makes a single
  // "Locked" and no "Unlocked" yet.
  EXPECT_TRUE(lock.Locked()) << "logind still says locked";
  EXPECT_EQ(reports.Kinds(), TKinds{"Locked"});
  logind.SetLockedHint(false);
  ASSERT_TRUE(loop.RunUntil([&] { return !lock.Locked(); }));
  EXPECT_EQ(reports.Kinds(), (TKinds{"Locked", "Unlocked"}));
}

}  // namespace
