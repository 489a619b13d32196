#pragma once

// Tests over a real D-Bus daemon, private to the test: the program's
// connection and the tests' callers and stand-ins each get a connection of
// their own, all run by one sd-event loop in the test's thread. Calls are
// sent without blocking and the loop runs until their answer comes, so a
// piece that answers on the same thread can.
//
//   bustest::TBusDaemon daemon;
//   bustest::TLoop loop;
//   auto program = loop.Connect(daemon.Address());
//   auto caller = loop.Connect(daemon.Address());
//   auto reply = loop.Call(caller.get(), "org.freedesktop.ScreenSaver", "/ScreenSaver",
//                          "org.freedesktop.ScreenSaver", "Inhibit", "ss", "player", "film");
//   ASSERT_TRUE(loop.RunUntil([&] { return piece.HoldsOff(); }));
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "child_process.h"
#include "idle/bus_handles.h"
#include "idle/event_loop.h"
#include "service_log.h"

namespace bustest {

using namespace std::chrono_literals;

// How long a test waits for what must come. Generous: a busy machine may be
// slow, and a test that passes waits only as long as it takes.
inline constexpr std::chrono::milliseconds Patience = 10s;

// dbus-daemon on a socket in a folder of its own, open to every user;
// stopped when the object goes. It runs as `uid` and `gid` where not -1
// (the folder is theirs then).
class TBusDaemon {
 public:
  explicit TBusDaemon(int uid = -1, int gid = -1);
  ~TBusDaemon();
  TBusDaemon(const TBusDaemon&) = delete;
  TBusDaemon& operator=(const TBusDaemon&) = delete;

  // unix:path=...
  const std::string& Address() const { return FAddress; }
  const std::string& Folder() const { return FFolder; }

 private:
  std::string FFolder;
  std::string FAddress;
  std::unique_ptr<testprocess::TChildProcess> FDaemon;
};

// An answer to a call: the reply, or the error's name and message.
struct TReply {
  idle::unique_bus_message Message;
  std::string Error;
  std::string ErrorMessage;
  bool Ok() const { return Message != nullptr && Error.empty(); }
};

// The service's own loop (idle::TEventLoop), run a step at a time.
class TLoop {
 public:
  idle::TEventLoop& Events() { return FLoop; }
  sd_event* Get() const { return FLoop.Get(); }

  // A new connection to the bus at `address`, attached to the loop.
  idle::unique_bus Connect(const std::string& address) const;
  // Runs the loop until `done` holds or `timeout` passes; whether it holds.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = Patience);
  // Runs the loop for `time`, whatever comes.
  void RunFor(std::chrono::milliseconds time);

  // Sends `call` and runs the loop until its answer comes (a failure of the
  // test when none comes within Patience).
  TReply Call(sd_bus* bus, sd_bus_message* call);
  // A call built from `types` and the arguments, as sd_bus_message_append.
  template <typename... TArgs>
  TReply Call(sd_bus* bus, const char* destination, const char* path, const char* interface,
              const char* member, const char* types, TArgs... args) {
    auto call = NewCall(bus, destination, path, interface, member);
    Append(call.get(), types, args...);
    return Call(bus, call.get());
  }
  // Waits until every message the daemon sent `bus` before now has been
  // handled: a round trip to the daemon, whose replies come in order.
  void Settle(sd_bus* bus);

  static idle::unique_bus_message NewCall(sd_bus* bus, const char* destination, const char* path,
                                          const char* interface, const char* member);
  static void Append(sd_bus_message* message, const char* types, ...);

 private:
  idle::TEventLoop FLoop;
};

// The unique name of whoever owns `name` now, or "" (asked through `bus`).
std::string NameOwner(TLoop& loop, sd_bus* bus, const std::string& name);

// The first of `service`'s timed lines containing `text` at `after` or later,
// waited for at most `timeout` while `loop` runs (the stand-ins on it answer
// the service's questions meanwhile).
std::optional<idletest::TLogLine> LineAfter(TLoop& loop, const testprocess::TChildProcess& service,
                                            const std::string& text, double after,
                                            std::chrono::milliseconds timeout);

}  // namespace bustest
