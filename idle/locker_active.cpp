#include "idle/locker_active.h"

#include <string_view>
#include <utility>

#include "idle/bus_calls.h"

namespace idle {

TLockerActive::TLockerActive(TEventLoop& loop, sd_bus* session, const char* name, const char* path,
                             std::function<void()> changed)
    : FLoop(loop), FBus(session), FName(name), FPath(path), FChanged(std::move(changed)) {
  const char* own = nullptr;
  if (sd_bus_get_unique_name(FBus, &own) >= 0) {
    FOwnConnection = own;
  }
  // The bus passes the signal only from the name's owner at that moment;
  // ActiveChanged() still checks it is the owner counted here.
  FSignalWatch = MatchSignal(FLoop, FBus, FName, nullptr, FName, "ActiveChanged",
                             [this](sd_bus_message* signal) { ActiveChanged(signal); });
  FOwnerWatch = FollowOwner(FLoop, FBus, FName, [this](const std::string& owner) {
    FOwnerQuestion.reset();  // older than this change
    OwnerIs(owner);
  });
  // The owner at the start: asked once the watch is in place, so no change
  // falls between the two.
  const unique_bus_message call =
      NewMethodCall(FBus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "GetNameOwner");
  ThrowOnBusError(sd_bus_message_append(call.get(), "s", FName),
                  std::string("cannot ask who owns ") + FName);
  FOwnerQuestion = CallAsync(FLoop, FBus, call.get(), [this](sd_bus_message* reply) {
    const char* owner = nullptr;
    // An error: nobody owns it.
    if (sd_bus_message_is_method_error(reply, nullptr) ||
        sd_bus_message_read(reply, "s", &owner) < 0) {
      owner = "";
    }
    FOwnerQuestion.reset();
    OwnerIs(owner);
  });
}

void TLockerActive::OwnerIs(const std::string& owner) {
  FActiveQuestion.reset();
  FOwner = owner == FOwnConnection ? std::string() : owner;
  Set(false);  // whatever the last owner said left with it
  if (!FOwner.empty()) {
    AskActive();
  }
}

void TLockerActive::AskActive() {
  // Asked of the owner's unique name: the answer comes from the owner
  // counted, even should the name change hands meanwhile.
  const unique_bus_message call = NewMethodCall(FBus, FOwner.c_str(), FPath, FName, "GetActive");
  FActiveQuestion = CallAsync(FLoop, FBus, call.get(), [this](sd_bus_message* reply) {
    int active = 0;
    // A locker that cannot say leaves the state to its signals.
    const bool read = !sd_bus_message_is_method_error(reply, nullptr) &&
                      sd_bus_message_read(reply, "b", &active) >= 0;
    FActiveQuestion.reset();
    if (read) {
      Set(active != 0);
    }
  });
}

void TLockerActive::ActiveChanged(sd_bus_message* signal) {
  const char* sender = sd_bus_message_get_sender(signal);
  if (FOwner.empty() || sender == nullptr || FOwner != sender) {
    return;
  }
  int active = 0;
  if (sd_bus_message_read(signal, "b", &active) >= 0) {
    Set(active != 0);
  }
}

void TLockerActive::Set(bool active) {
  if (active != FActive) {
    FActive = active;
    FChanged();
  }
}

}  // namespace idle
