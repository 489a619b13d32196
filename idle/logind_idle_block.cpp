/*
 * Keeps FBlocked in step with whether logind's BlockInhibited names idle. The constructor sets up
 * both watches before its first read, so a change during that read is not missed. News comes as
 * the reply to ReadAgain, as a PropertiesChanged signal, or as logind losing its name, and ends in
 * Set, which calls FChanged only when the answer differs. FRead holds the question under way;
 * dropping it cancels the reply, so an old answer cannot overwrite a newer one.
 */
#include "idle/logind_idle_block.h"

#include <string>
#include <string_view>
#include <utility>

#include "idle/bus_calls.h"
#include "idle/inhibit_what.h"

namespace idle {
namespace {

constexpr const char* Logind = "org.freedesktop.login1";
constexpr const char* ManagerPath = "/org/freedesktop/login1";
constexpr const char* ManagerInterface = "org.freedesktop.login1.Manager";
constexpr std::string_view Property = "BlockInhibited";

constexpr const char* PropertiesRule =
    "type='signal',sender='org.freedesktop.login1',path='/org/freedesktop/login1',"
    "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
    "arg0='org.freedesktop.login1.Manager'";

}  // namespace

TLogindIdleBlock::TLogindIdleBlock(TEventLoop& loop, sd_bus* system, TChanged changed)
    : FLoop(loop), FBus(system), FChanged(std::move(changed)) {
  FPropertiesWatch =
      MatchRule(FLoop, FBus, PropertiesRule, [this](sd_bus_message* m) { PropertiesChanged(m); });
  FOwnerWatch = FollowOwner(FLoop, FBus, Logind, [this](const std::string& owner) {
    if (owner.empty()) {
      // An answer still under way would speak for the logind that has left.
      FRead.reset();
      Set(false);
    } else {
      ReadAgain();  // logind came, or came back
    }
  });
  ReadAgain();  // a lock taken before the service started
}

void TLogindIdleBlock::ReadAgain() {
  const unique_bus_message call =
      NewMethodCall(FBus, Logind, ManagerPath, "org.freedesktop.DBus.Properties", "Get");
  // sd-bus needs a terminated string; data() gives one only because Property views a whole
  // literal.
  ThrowOnBusError(sd_bus_message_append(call.get(), "ss", ManagerInterface, Property.data()),
                  "cannot ask logind for BlockInhibited");
  FRead = CallAsync(FLoop, FBus, call.get(), [this](sd_bus_message* reply) {
    const char* what = nullptr;
    // No logind (or one without the property): nothing is blocked.
    const bool read = !sd_bus_message_is_method_error(reply, nullptr) &&
                      sd_bus_message_read(reply, "v", "s", &what) >= 0;
    FRead.reset();
    // `what` is still null after an error, so `read` must be tested first. "sleep:idle" gives
    // true, "sleep:shutdown" false.
    Set(read && NamesIdle(what));
  });
}

void TLogindIdleBlock::Set(bool blocked) {
  if (blocked != FBlocked) {
    // Stored before the call, because the owner asks HoldsOff() again from inside FChanged.
    FBlocked = blocked;
    FChanged();
  }
}

// logind sends the new value, or (for properties it marks so) only the
// property's name among the invalidated ones: then it is read again.
void TLogindIdleBlock::PropertiesChanged(sd_bus_message* signal) {
  const auto read = [](int result) { ThrowOnBusError(result, "logind's PropertiesChanged"); };
  // The body is read strictly in order: interface name, changed values, invalidated names. The
  // name is skipped because the match rule's arg0 has already fixed it.
  read(sd_bus_message_skip(signal, "s"));
  read(sd_bus_message_enter_container(signal, SD_BUS_TYPE_ARRAY, "{sv}"));
  while (sd_bus_message_enter_container(signal, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
    const char* name = nullptr;
    read(sd_bus_message_read(signal, "s", &name));
    if (name == Property) {
      const char* what = nullptr;
      read(sd_bus_message_read(signal, "v", "s", &what));
      FRead.reset();  // an answer on its way would be older
      Set(NamesIdle(what));
    } else {
      // An unwanted value still has to be consumed, or leaving the entry below would fail.
      read(sd_bus_message_skip(signal, "v"));
    }
    read(sd_bus_message_exit_container(signal));
  }
  read(sd_bus_message_exit_container(signal));
  read(sd_bus_message_enter_container(signal, SD_BUS_TYPE_ARRAY, "s"));
  const char* name = nullptr;
  bool invalidated = false;
  while (sd_bus_message_read(signal, "s", &name) > 0) {
    invalidated = invalidated || name == Property;
  }
  if (invalidated) {
    ReadAgain();
  }
}

}  // namespace idle
