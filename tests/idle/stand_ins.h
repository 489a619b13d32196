#pragma once

// Stand-ins for the desktop's services the inhibitors ask, each on a
// connection of its own to a private bus (see bus_rig.h).
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bus_rig.h"
#include "saver/file_descriptor.h"

namespace bustest {

// logind (org.freedesktop.login1 on the system bus): its Manager, with the
// "what" of the blocking locks in BlockInhibited, and the sessions it is
// given. logind announces a change of a property with the new value, or
// only with its name (invalidated), as the property is marked; the
// stand-in marks BlockInhibited and each session's LockedHint alike.
enum class ELogindAnnounces { Value, NameOnly };

// A sleep delay lock handed out by Inhibit: the call's arguments, and the
// stand-in's end of the pipe whose other end went to the caller.
struct TStandInInhibitor {
  std::string What;
  std::string Who;
  std::string Why;
  std::string Mode;
  saver::TFileDescriptor OwnEnd;
  // Whether the caller's end is still open somewhere (none of its copies
  // closed them all: no POLLHUP on this end).
  bool Held() const;
};

class TStandInLogind {
 public:
  TStandInLogind(TLoop& loop, const std::string& address, ELogindAnnounces announces,
                 std::string blocked);
  TStandInLogind(const TStandInLogind&) = delete;
  TStandInLogind& operator=(const TStandInLogind&) = delete;
  void Block(const std::string& what);
  // Another property changes; BlockInhibited does not.
  void IdleHintChanged();

  // A session: GetSession(id), and GetSessionByPID(pid), name its object,
  // SessionPath(id); LockedHint false. One only.
  void AddSession(const std::string& id, pid_t pid);
  void SetLockedHint(bool locked);
  // The session's Lock signal, as logind sends it when asked to lock.
  void SendLock();
  // Session.Lock and Manager.LockSession record the session's path and
  // send its Lock signal; refused with `error` (a D-Bus error name) from
  // now on where not empty.
  void RefuseLock(std::string error) { FLockRefusal = std::move(error); }
  const std::vector<std::string>& LocksAsked() const { return FLocksAsked; }

  // Manager.PrepareForSleep(sleeping).
  void PrepareForSleep(bool sleeping);
  // Each Inhibit call, in order.
  const std::vector<TStandInInhibitor>& Inhibitors() const { return FInhibitors; }
  // Waits until what it sent so far has reached the bus.
  void Flush(TLoop& loop) { loop.Settle(FBus.get()); }
  // Runs `work` while a thread of its own answers logind's calls: for a
  // piece that calls and waits for the answer (the session's lookup), on
  // the thread that would otherwise answer. The loop must not run meanwhile.
  void AnswerDuring(const std::function<void()>& work);

  static std::string SessionPath(const std::string& id);

 private:
  static int OnGetSession(sd_bus_message* call, void* self, sd_bus_error* error);
  static int OnGetSessionByPID(sd_bus_message* call, void* self, sd_bus_error* error);
  static int OnLockSession(sd_bus_message* call, void* self, sd_bus_error* error);
  static int OnInhibit(sd_bus_message* call, void* self, sd_bus_error* error);
  static int OnLock(sd_bus_message* call, void* self, sd_bus_error* error);
  static int GetBlockInhibited(sd_bus* bus, const char* path, const char* interface,
                               const char* property, sd_bus_message* reply, void* self,
                               sd_bus_error* error);
  static int GetLockedHint(sd_bus* bus, const char* path, const char* interface,
                           const char* property, sd_bus_message* reply, void* self,
                           sd_bus_error* error);
  int Lock(sd_bus_message* call, const std::string& id, sd_bus_error* error);

  idle::unique_bus FBus;
  idle::unique_bus_slot FObject;
  idle::unique_bus_slot FSessionObject;
  ELogindAnnounces FAnnounces;
  std::string FBlocked;
  std::string FSession;
  pid_t FSessionPid = 0;
  bool FLockedHint = false;
  std::string FLockRefusal;
  std::vector<std::string> FLocksAsked;
  std::vector<TStandInInhibitor> FInhibitors;
};

// A screen locker that owns `name` on the session bus, as GNOME's
// org.gnome.ScreenSaver or kscreenlocker's org.freedesktop.ScreenSaver
// does: GetActive on `path` answers whether its lock is up, and a change
// goes out as ActiveChanged. Leaves the bus (and the name) when it goes.
class TStandInLocker {
 public:
  TStandInLocker(TLoop& loop, const std::string& address, const char* name, const char* path,
                 bool active);
  TStandInLocker(const TStandInLocker&) = delete;
  TStandInLocker& operator=(const TStandInLocker&) = delete;
  void SetActive(bool active);
  // Waits until what it sent so far has reached the bus.
  void Flush(TLoop& loop) { loop.Settle(FBus.get()); }

 private:
  static int OnGetActive(sd_bus_message* call, void* self, sd_bus_error* error);

  idle::unique_bus FBus;
  idle::unique_bus_slot FObject;
  const char* FName;
  const char* FPath;
  bool FActive;
};

// ActiveChanged(`active`) of the interface `name` from `path` on `bus`,
// to `destination` only, or to all who listen where null.
void SendActiveChanged(sd_bus* bus, const char* destination, const char* name, const char* path,
                       bool active);

// PowerDevil's policy agent on the session bus: HasInhibition answered from
// the inhibitions it holds; a change announced as Plasma 5 does
// (InhibitionsChanged) or as Plasma 6 also does (PropertiesChanged of
// ActiveInhibitions).
enum class EAgentAnnounces { Signal, Property };
// PolicyAgent::RequiredPolicy
inline constexpr std::uint32_t InterruptSession = 1;
inline constexpr std::uint32_t ChangeScreenSettings = 4;

class TStandInAgent {
 public:
  TStandInAgent(TLoop& loop, const std::string& address, EAgentAnnounces announces,
                std::uint32_t types = 0);
  TStandInAgent(const TStandInAgent&) = delete;
  TStandInAgent& operator=(const TStandInAgent&) = delete;
  // The inhibitions now held are of `types` (RequiredPolicy bits, or-ed).
  void Hold(std::uint32_t types);
  // How many HasInhibition calls it has answered, and the types the last
  // one asked about.
  int Answers() const { return FAnswers; }
  std::uint32_t AskedTypes() const { return FAskedTypes; }
  // Waits until what it sent so far has reached the bus: the bus passes it
  // on before anything another connection sends afterwards.
  void Flush(TLoop& loop) { loop.Settle(FBus.get()); }

 private:
  static const sd_bus_vtable* Vtable();
  static int OnHasInhibition(sd_bus_message* call, void* self, sd_bus_error* error);
  static int OnActiveInhibitions(sd_bus* bus, const char* path, const char* interface,
                                 const char* property, sd_bus_message* reply, void* self,
                                 sd_bus_error* error);

  idle::unique_bus FBus;
  idle::unique_bus_slot FObject;
  EAgentAnnounces FAnnounces;
  std::uint32_t FTypes;
  int FAnswers = 0;
  std::uint32_t FAskedTypes = 0;
};

}  // namespace bustest
