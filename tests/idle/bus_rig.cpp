/*
 * Gives a test its own dbus-daemon and one sd-event loop that drives each connection made through
 * it. The daemon's address, read from its output, goes to Connect, and the connection that comes
 * back makes progress only while the loop runs. RunUntil is the base of the rest: Call, RunFor and
 * LineAfter wait through it, and Settle and NameOwner through Call. A failed bus function throws,
 * while an error reply comes back as a value in TReply.
 */
#include "bus_rig.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "idle/bus_calls.h"

namespace bustest {

using idle::ThrowOnBusError;

TBusDaemon::TBusDaemon(int uid, int gid) {
  char folder[] = "/tmp/vimb-bus-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    throw std::runtime_error("no folder for the bus");
  }
  FFolder = folder;
  // mkdtemp makes the folder with mode 0700, so a daemon under another user could not create its
  // socket there without this.
  if (uid != -1 && chown(folder, uid, gid) != 0) {
    throw std::runtime_error("cannot give the bus's folder to its user");
  }
  // A session bus that lets in any user: the tests run as root, the
  // programs under test may run as the compositor's user.
  const std::string config = FFolder + "/bus.conf";
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // daemon reads the file.
  std::ofstream(config)
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>session</type>\n"
         "  <listen>unix:path="
      << FFolder
      << "/bus</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow user=\"*\"/>\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n"
         "    <allow own=\"*\"/>\n"
         "  </policy>\n"
         "</busconfig>\n";
  const std::string configOption = "--config-file=" + config;
  FDaemon = std::make_unique<testprocess::TChildProcess>(
      [&] {
        // The group goes first: once setuid has given up root, setgid would be refused.
        if (gid != -1 && setgid(gid) != 0) {
          _exit(126);
        }
        if (uid != -1 && setuid(uid) != 0) {
          _exit(126);
        }
        execlp("dbus-daemon", "dbus-daemon", configOption.c_str(), "--nofork", "--print-address=1",
               static_cast<char*>(nullptr));
      },
      FFolder + "/daemon");
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  for (;;) {
    const std::string printed = FDaemon->Stdout();
    // Only a full line counts, as a read may catch the address half written.
    if (const auto end = printed.find('\n'); end != std::string::npos) {
      FAddress = printed.substr(0, end);
      break;
    }
    if (!FDaemon->Running() || std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("dbus-daemon did not start: " + FDaemon->Stderr());
    }
    std::this_thread::sleep_for(5ms);
  }
}

TBusDaemon::~TBusDaemon() {
  // The daemon has to be gone before its folder, which holds its socket, is removed. The error
  // code keeps remove_all from throwing out of the destructor.
  FDaemon->Signal(SIGTERM);
  FDaemon->WaitEnd(Patience);
  FDaemon.reset();
  std::error_code ignored;
  std::filesystem::remove_all(FFolder, ignored);
}

idle::unique_bus TLoop::Connect(const std::string& address) const {
  sd_bus* bus = nullptr;
  ThrowOnBusError(sd_bus_new(&bus), "making a bus connection");
  // Owned from here on, so a throw from a later step still releases the connection.
  idle::unique_bus owned(bus);
  ThrowOnBusError(sd_bus_set_address(bus, address.c_str()), "setting the bus's address");
  ThrowOnBusError(sd_bus_set_bus_client(bus, 1), "making a bus client");
  // This only begins the connection; the handshake and the bus's greeting finish as the loop runs.
  ThrowOnBusError(sd_bus_start(bus), "connecting to the bus");
  ThrowOnBusError(sd_bus_attach_event(bus, FLoop.Get(), SD_EVENT_PRIORITY_NORMAL),
                  "attaching the bus");
  return owned;
}

bool TLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // `done` is tested before the clock, so a condition that already holds succeeds even with a zero
  // timeout, and one met during the last step still counts.
  while (!done()) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= 0ms) {
      return false;
    }
    // At most 50 ms a step, since `done` may depend on something that doesn't wake the loop, such
    // as a child's output. With a silent loop, a timeout of 120 ms takes steps of about 50, 50 and
    // 20 ms.
    const auto wait = std::min<std::chrono::steady_clock::duration>(left, 50ms);
    ThrowOnBusError(
        sd_event_run(FLoop.Get(),
                     std::chrono::duration_cast<std::chrono::microseconds>(wait).count()),
        "running the event loop");
  }
  return true;
}

void TLoop::RunFor(std::chrono::milliseconds time) {
  RunUntil([] { return false; }, time);
}

TReply TLoop::Call(sd_bus* bus, sd_bus_message* call) {
  struct TWait {
    TReply Reply;
    bool Done = false;
  } wait;
  sd_bus_slot* slot = nullptr;
  ThrowOnBusError(sd_bus_call_async(
                      bus, &slot, call,
                      [](sd_bus_message* reply, void* state, sd_bus_error*) {
                        auto& wait = *static_cast<TWait*>(state);
                        // The handler only borrows the message, so it takes a reference to keep
                        // it. An error reply is kept too, which is why Ok() also looks at Error.
                        wait.Reply.Message.reset(sd_bus_message_ref(reply));
                        if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
                          wait.Reply.Error = error->name != nullptr ? error->name : "?";
                          wait.Reply.ErrorMessage = error->message != nullptr ? error->message : "";
                        }
                        wait.Done = true;
                        return 0;
                      },
                      &wait, std::chrono::microseconds(Patience).count()),
                  "sending a call");
  // Declared after `wait` and so destroyed before it: a call still pending is dropped before the
  // state its handler writes to goes.
  const idle::unique_bus_slot pending(slot);
  // Without an answer the test is marked failed but goes on, with an empty reply whose Ok() is
  // false.
  EXPECT_TRUE(RunUntil([&] { return wait.Done; })) << "no answer";
  return std::move(wait.Reply);
}

void TLoop::Settle(sd_bus* bus) {
  const TReply pong = Call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus.Peer", "Ping", "");
  // A failed assertion leaves only this function; the calling test carries on.
  ASSERT_TRUE(pong.Ok()) << pong.Error;
}

idle::unique_bus_message TLoop::NewCall(sd_bus* bus, const char* destination, const char* path,
                                        const char* interface, const char* member) {
  sd_bus_message* call = nullptr;
  ThrowOnBusError(sd_bus_message_new_method_call(bus, &call, destination, path, interface, member),
                  "making a call");
  return idle::unique_bus_message(call);
}

void TLoop::Append(sd_bus_message* message, const char* types, ...) {
  va_list args;
  va_start(args, types);
  // The result is kept so that va_end runs before anything throws.
  const int r = sd_bus_message_appendv(message, types, args);
  va_end(args);
  ThrowOnBusError(r, "adding a call's arguments");
}

std::string NameOwner(TLoop& loop, sd_bus* bus, const std::string& name) {
  const TReply reply = loop.Call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus", "GetNameOwner", "s", name.c_str());
  const char* owner = nullptr;
  // An error reply, as for a name nobody owns, gives "" and doesn't fail the test.
  if (!reply.Ok() || sd_bus_message_read(reply.Message.get(), "s", &owner) < 0) {
    return "";
  }
  // `owner` points into the reply, so it is copied into the string before the reply is freed.
  return owner;
}

std::optional<idletest::TLogLine> LineAfter(TLoop& loop, const testprocess::TChildProcess& service,
                                            const std::string& text, double after,
                                            std::chrono::milliseconds timeout) {
  std::optional<idletest::TLogLine> found;
  loop.RunUntil(
      [&] {
        // The whole log is read again at each step, so a line written before the call is found too
        // if its time fits. With `after` at 12.3456, a line stamped 12.345 passes, as the limit is
        // 12.3446.
        for (const idletest::TLogLine& line : idletest::TimedLines(service.Stderr())) {
          // Stamped in whole milliseconds, cut short: a line of the
          // millisecond `after` falls in may read just before it.
          if (line.Time >= after - 0.001 && line.Text.find(text) != std::string::npos) {
            found = line;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

}  // namespace bustest
