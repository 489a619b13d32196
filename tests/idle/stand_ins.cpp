/*
 * Serves test doubles of logind, KDE's policy agent and a screen locker on a private bus, each
 * over a connection of its own. A constructor registers the object first and asks for the bus name
 * second, so a client that sees the name appear finds something to call. The handlers are static
 * functions that get their object back through the userdata pointer, so an object must stay at its
 * address while it is served. Tests change the state through setters, which store the new value
 * before they announce it, because clients and sd-bus itself read it back through the getters.
 */
#include "stand_ins.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <utility>

#include "idle/bus_calls.h"
#include "idle/logind_names.h"

namespace bustest {

using idle::ThrowOnBusError;

namespace {

// Answers true whatever happens, so the announcement from IdleHintChanged() carries no new state.
// It serves as a change on the Manager interface that does not concern BlockInhibited.
int GetIdleHint(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 1);
}

constexpr const char* Agent = "org.kde.Solid.PowerManagement.PolicyAgent";
constexpr const char* AgentPath = "/org/kde/Solid/PowerManagement/PolicyAgent";
constexpr const char* AgentInterface = "org.kde.Solid.PowerManagement.PolicyAgent";

}  // namespace

// The write end went to the caller, so the read end reports POLLHUP once every copy of it is
// closed. With a timeout of 0 this looks and never waits: no event at all means that some copy is
// still open.
bool TStandInInhibitor::Held() const {
  pollfd end{OwnEnd.Get(), POLLIN, 0};
  return poll(&end, 1, 0) == 0 || (end.revents & POLLHUP) == 0;
}

// The id goes in unescaped, so it may hold only ASCII letters, digits and underscores: "c1" gives
// /org/freedesktop/login1/session/c1, while a dash would make the object path invalid.
std::string TStandInLogind::SessionPath(const std::string& id) {
  return "/org/freedesktop/login1/session/" + id;
}

TStandInLogind::TStandInLogind(TLoop& loop, const std::string& address, ELogindAnnounces announces,
                               std::string blocked)
    : FBus(loop.Connect(address)), FAnnounces(announces), FBlocked(std::move(blocked)) {
  // The two tables differ only in BlockInhibited's flag. With this one PropertiesChanged carries
  // the new value. Both are static because sd-bus keeps a pointer to the table for as long as the
  // object is served.
  static const sd_bus_vtable SendsValue[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("GetSession", "s", "o", OnGetSession, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("GetSessionByPID", "u", "o", OnGetSessionByPID, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("LockSession", "s", "", OnLockSession, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Inhibit", "ssss", "h", OnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_PROPERTY("BlockInhibited", "s", GetBlockInhibited, 0,
                      SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
      SD_BUS_PROPERTY("IdleHint", "b", GetIdleHint, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
      SD_BUS_VTABLE_END,
  };
  // Here PropertiesChanged only names BlockInhibited as invalidated, so a client has to ask for
  // the value itself.
  static const sd_bus_vtable SendsName[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("GetSession", "s", "o", OnGetSession, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("GetSessionByPID", "u", "o", OnGetSessionByPID, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("LockSession", "s", "", OnLockSession, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Inhibit", "ssss", "h", OnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_PROPERTY("BlockInhibited", "s", GetBlockInhibited, 0,
                      SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
      SD_BUS_PROPERTY("IdleHint", "b", GetIdleHint, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
      SD_BUS_VTABLE_END,
  };
  sd_bus_slot* slot = nullptr;
  ThrowOnBusError(sd_bus_add_object_vtable(
                      FBus.get(), &slot, idle::logind::ManagerPath, idle::logind::ManagerInterface,
                      announces == ELogindAnnounces::Value ? SendsValue : SendsName, this),
                  "serving logind's Manager");
  // The slot owns the registration: releasing it takes the object off the bus connection.
  FObject.reset(slot);
  // Without flags the request neither queues nor replaces, so a name that already has an owner is
  // an error here.
  ThrowOnBusError(sd_bus_request_name(FBus.get(), idle::logind::Service, 0),
                  "owning logind's name");
}

// FBlocked is set first because sd-bus calls GetBlockInhibited while it builds the signal, when
// the table sends values. The nullptr ends the list of property names.
void TStandInLogind::Block(const std::string& what) {
  FBlocked = what;
  ThrowOnBusError(
      sd_bus_emit_properties_changed(FBus.get(), idle::logind::ManagerPath,
                                     idle::logind::ManagerInterface, "BlockInhibited", nullptr),
      "announcing BlockInhibited");
}

void TStandInLogind::IdleHintChanged() {
  ThrowOnBusError(
      sd_bus_emit_properties_changed(FBus.get(), idle::logind::ManagerPath,
                                     idle::logind::ManagerInterface, "IdleHint", nullptr),
      "announcing IdleHint");
}

// Runs `work` in the calling thread while a second thread answers the bus, for work that blocks on
// a call to this logind and would otherwise wait for itself. A bus connection is not thread-safe,
// so `work` must not use FBus, nor run a loop that dispatches it.
void TStandInLogind::AnswerDuring(const std::function<void()>& work) {
  std::atomic<bool> done = false;
  std::thread answering([&] {
    while (!done) {
      while (sd_bus_process(FBus.get(), nullptr) > 0) {
      }
      // The wait is in microseconds: after at most about 10 ms without traffic the thread looks at
      // `done` again, which bounds how long the join takes.
      sd_bus_wait(FBus.get(), 10000);
    }
  });
  try {
    work();
  } catch (...) {
    // The thread must be joined before the exception leaves: destroying a joinable std::thread
    // ends the program, and the thread uses `done` on this stack frame.
    done = true;
    answering.join();
    throw;
  }
  done = true;
  answering.join();
}

// There is one session at a time: another call replaces its id, its process and its served object.
void TStandInLogind::AddSession(const std::string& id, pid_t pid) {
  static const sd_bus_vtable SendsValue[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Lock", "", "", OnLock, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_PROPERTY("LockedHint", "b", GetLockedHint, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
      SD_BUS_SIGNAL("Lock", "", 0),
      SD_BUS_VTABLE_END,
  };
  static const sd_bus_vtable SendsName[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Lock", "", "", OnLock, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_PROPERTY("LockedHint", "b", GetLockedHint, 0,
                      SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
      SD_BUS_SIGNAL("Lock", "", 0),
      SD_BUS_VTABLE_END,
  };
  FSession = id;
  FSessionPid = pid;
  sd_bus_slot* slot = nullptr;
  ThrowOnBusError(sd_bus_add_object_vtable(
                      FBus.get(), &slot, SessionPath(id).c_str(), idle::logind::SessionInterface,
                      FAnnounces == ELogindAnnounces::Value ? SendsValue : SendsName, this),
                  "serving logind's session");
  // The earlier session's object goes only here, after the new one is registered, so adding the
  // same id twice in a row is an error.
  FSessionObject.reset(slot);
}

// Needs AddSession() first, since an empty id gives a path ending in a slash, which is not valid.
// Lock() leaves this hint alone, so a test sets it where a real locker would report itself.
void TStandInLogind::SetLockedHint(bool locked) {
  FLockedHint = locked;
  ThrowOnBusError(
      sd_bus_emit_properties_changed(FBus.get(), SessionPath(FSession).c_str(),
                                     idle::logind::SessionInterface, "LockedHint", nullptr),
      "announcing LockedHint");
}

// Sends the signal as if someone else had asked for the lock: unlike Lock(), it records nothing in
// FLocksAsked and ignores FLockRefusal.
void TStandInLogind::SendLock() {
  ThrowOnBusError(sd_bus_emit_signal(FBus.get(), SessionPath(FSession).c_str(),
                                     idle::logind::SessionInterface, "Lock", ""),
                  "sending the session's Lock");
}

// Only sends the signal, true before sleep and false on resume. It does not wait for delay locks;
// a test looks at those through Held().
void TStandInLogind::PrepareForSleep(bool sleeping) {
  ThrowOnBusError(
      sd_bus_emit_signal(FBus.get(), idle::logind::ManagerPath, idle::logind::ManagerInterface,
                         "PrepareForSleep", "b", sleeping ? 1 : 0),
      "sending PrepareForSleep");
}

int TStandInLogind::GetBlockInhibited(sd_bus*, const char*, const char*, const char*,
                                      sd_bus_message* reply, void* self, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", static_cast<TStandInLogind*>(self)->FBlocked.c_str());
}

int TStandInLogind::GetLockedHint(sd_bus*, const char*, const char*, const char*,
                                  sd_bus_message* reply, void* self, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", static_cast<TStandInLogind*>(self)->FLockedHint ? 1 : 0);
}

int TStandInLogind::OnGetSession(sd_bus_message* call, void* self, sd_bus_error* error) {
  const auto& logind = *static_cast<TStandInLogind*>(self);
  const char* id = nullptr;
  if (const int r = sd_bus_message_read(call, "s", &id); r < 0) {
    return r;
  }
  // The check for an empty FSession keeps a request for the id "" from matching before any session
  // was added.
  if (logind.FSession.empty() || logind.FSession != id) {
    return sd_bus_error_setf(error, "org.freedesktop.login1.NoSuchSession", "No session '%s' known",
                             id);
  }
  return sd_bus_reply_method_return(call, "o", SessionPath(id).c_str());
}

int TStandInLogind::OnGetSessionByPID(sd_bus_message* call, void* self, sd_bus_error* error) {
  const auto& logind = *static_cast<TStandInLogind*>(self);
  std::uint32_t pid = 0;
  if (const int r = sd_bus_message_read(call, "u", &pid); r < 0) {
    return r;
  }
  // Only the exact process given to AddSession() matches; a child of it gets the error.
  if (logind.FSession.empty() || static_cast<pid_t>(pid) != logind.FSessionPid) {
    return sd_bus_error_setf(error, "org.freedesktop.login1.NoSessionForPID",
                             "PID %u does not belong to any known session", pid);
  }
  return sd_bus_reply_method_return(call, "o", SessionPath(logind.FSession).c_str());
}

int TStandInLogind::OnLockSession(sd_bus_message* call, void* self, sd_bus_error* error) {
  auto& logind = *static_cast<TStandInLogind*>(self);
  const char* id = nullptr;
  if (const int r = sd_bus_message_read(call, "s", &id); r < 0) {
    return r;
  }
  if (logind.FSession.empty() || logind.FSession != id) {
    return sd_bus_error_setf(error, "org.freedesktop.login1.NoSuchSession", "No session '%s' known",
                             id);
  }
  return logind.Lock(call, id, error);
}

// The object path already says which session is meant, so there is no id to check, unlike in
// OnLockSession().
int TStandInLogind::OnLock(sd_bus_message* call, void* self, sd_bus_error* error) {
  auto& logind = *static_cast<TStandInLogind*>(self);
  return logind.Lock(call, logind.FSession, error);
}

// The common end of both lock methods. The request is recorded before the refusal is considered,
// so tests also see the refused ones. FLockRefusal is a D-Bus error name, and empty means that
// locking is allowed.
int TStandInLogind::Lock(sd_bus_message* call, const std::string& id, sd_bus_error* error) {
  FLocksAsked.push_back(SessionPath(id));
  if (!FLockRefusal.empty()) {
    return sd_bus_error_set(error, FLockRefusal.c_str(), "Access denied");
  }
  // Sent before the reply on the same connection, so a caller subscribed to the signal receives it
  // ahead of its answer.
  if (const int r = sd_bus_emit_signal(FBus.get(), SessionPath(id).c_str(),
                                       idle::logind::SessionInterface, "Lock", "");
      r < 0) {
    return r;
  }
  return sd_bus_reply_method_return(call, "");
}

// Takes any mode, "block" included, without touching FBlocked: what BlockInhibited says is set by
// the constructor and Block() alone.
int TStandInLogind::OnInhibit(sd_bus_message* call, void* self, sd_bus_error*) {
  auto& logind = *static_cast<TStandInLogind*>(self);
  const char* what = nullptr;
  const char* who = nullptr;
  const char* why = nullptr;
  const char* mode = nullptr;
  if (const int r = sd_bus_message_read(call, "ssss", &what, &who, &why, &mode); r < 0) {
    return r;
  }
  int ends[2];
  // Close-on-exec keeps programs started by the test from inheriting an end. An inherited write
  // end would keep the lock looking held after its owner let go.
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return -errno;
  }
  // Owned here so that it closes on return. Were it left open, the pipe would never hang up and
  // Held() would stay true after the caller's release.
  const saver::TFileDescriptor callersEnd(ends[1]);
  logind.FInhibitors.push_back({what, who, why, mode, saver::TFileDescriptor(ends[0])});
  // The reply carries a copy of the caller's end; this one closes here.
  return sd_bus_reply_method_return(call, "h", callersEnd.Get());
}

TStandInAgent::TStandInAgent(TLoop& loop, const std::string& address, EAgentAnnounces announces,
                             std::uint32_t types)
    : FBus(loop.Connect(address)), FAnnounces(announces), FTypes(types) {
  sd_bus_slot* slot = nullptr;
  ThrowOnBusError(
      sd_bus_add_object_vtable(FBus.get(), &slot, AgentPath, AgentInterface, Vtable(), this),
      "serving the policy agent");
  FObject.reset(slot);
  ThrowOnBusError(sd_bus_request_name(FBus.get(), Agent, 0), "owning the agent's name");
}

// The signal's content is the same for any `types`, even 0: one entry and an empty list. A client
// learns what is held only by asking HasInhibition, which is why FTypes changes first.
void TStandInAgent::Hold(std::uint32_t types) {
  FTypes = types;
  if (FAnnounces == EAgentAnnounces::Signal) {
    ThrowOnBusError(sd_bus_emit_signal(FBus.get(), AgentPath, AgentInterface, "InhibitionsChanged",
                                       "a{ss}as", 1, "player", "a film", 0),
                    "announcing the inhibitions");
  } else {
    ThrowOnBusError(sd_bus_emit_properties_changed(FBus.get(), AgentPath, AgentInterface,
                                                   "ActiveInhibitions", nullptr),
                    "announcing the inhibitions");
  }
}

// Both ways of announcing are declared whatever FAnnounces says; only Hold() chooses between them.
const sd_bus_vtable* TStandInAgent::Vtable() {
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("HasInhibition", "u", "b", OnHasInhibition, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_PROPERTY("ActiveInhibitions", "a(ssssu)", OnActiveInhibitions, 0,
                      SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
      SD_BUS_SIGNAL("InhibitionsChanged", "a{ss}as", 0),
      SD_BUS_VTABLE_END,
  };
  return vtable;
}

int TStandInAgent::OnHasInhibition(sd_bus_message* call, void* self, sd_bus_error*) {
  auto& agent = *static_cast<TStandInAgent*>(self);
  std::uint32_t types = 0;
  if (const int r = sd_bus_message_read(call, "u", &types); r < 0) {
    return r;
  }
  // Counted for a negative answer too, so a test can wait until the question has been put even
  // when nothing changes after it.
  ++agent.FAnswers;
  agent.FAskedTypes = types;
  // One shared bit is enough: with 5 held, a question about 4 gives 5 & 4 = 4, so true; with 1
  // held it gives 0, so false.
  return sd_bus_reply_method_return(call, "b", (agent.FTypes & types) != 0 ? 1 : 0);
}

// An array's element count precedes its elements: 0 for an empty list, else one fixed entry whose
// last number does not follow FTypes.
int TStandInAgent::OnActiveInhibitions(sd_bus*, const char*, const char*, const char*,
                                       sd_bus_message* reply, void* self, sd_bus_error*) {
  auto& agent = *static_cast<TStandInAgent*>(self);
  if (agent.FTypes == 0) {
    return sd_bus_message_append(reply, "a(ssssu)", 0);
  }
  return sd_bus_message_append(reply, "a(ssssu)", 1, "idle", "player", "a film", "block", 3u);
}

// `name` is both the bus name and the interface. It and `path` are kept as pointers, so the
// strings must outlive the locker.
TStandInLocker::TStandInLocker(TLoop& loop, const std::string& address, const char* name,
                               const char* path, bool active)
    : FBus(loop.Connect(address)), FName(name), FPath(path), FActive(active) {
  // The vtable names no interface: it serves the one given here.
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("GetActive", "", "b", OnGetActive, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL("ActiveChanged", "b", 0),
      SD_BUS_VTABLE_END,
  };
  sd_bus_slot* slot = nullptr;
  ThrowOnBusError(sd_bus_add_object_vtable(FBus.get(), &slot, FPath, FName, vtable, this),
                  std::string("serving ") + FName);
  FObject.reset(slot);
  ThrowOnBusError(sd_bus_request_name(FBus.get(), FName, 0), std::string("owning ") + FName);
}

// Signals on every call, even when the value stays the same.
void TStandInLocker::SetActive(bool active) {
  FActive = active;
  SendActiveChanged(FBus.get(), nullptr, FName, FPath, active);
}

int TStandInLocker::OnGetActive(sd_bus_message* call, void* self, sd_bus_error*) {
  return sd_bus_reply_method_return(call, "b", static_cast<TStandInLocker*>(self)->FActive ? 1 : 0);
}

// `name` is used as the interface only; the sender is whoever owns `bus`, so a test can also send
// from a connection that does not own the name. A null `destination` broadcasts to all
// subscribers, while a set one reaches that connection alone.
void SendActiveChanged(sd_bus* bus, const char* destination, const char* name, const char* path,
                       bool active) {
  sd_bus_message* signal = nullptr;
  ThrowOnBusError(sd_bus_message_new_signal(bus, &signal, path, name, "ActiveChanged"),
                  "making ActiveChanged");
  // Takes the reference at once, so the message is freed also when a later step throws.
  const idle::unique_bus_message owned(signal);
  if (destination != nullptr) {
    ThrowOnBusError(sd_bus_message_set_destination(signal, destination),
                    "addressing ActiveChanged");
  }
  ThrowOnBusError(sd_bus_message_append(signal, "b", active ? 1 : 0), "filling ActiveChanged");
  ThrowOnBusError(sd_bus_send(bus, signal, nullptr), "sending ActiveChanged");
}

}  // namespace bustest
