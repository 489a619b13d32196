#include "idle/logind_idle_block.h"

#include <string>
#include <string_view>
#include <utility>

#include "idle/bus_calls.h"
#include "idle/inhibit_what.h"
#include "idle/logind_names.h"

namespace idle {
namespace {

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
  FOwnerWatch = FollowOwner(FLoop, FBus, logind::Service, [this](const std::string& owner) {
    if (owner.empty()) {
      FRead.reset();
      Set(false);
    } else {
      ReadAgain();  // logind came, or came back
    }
  });
  ReadAgain();  // a lock taken before the service started
}

void TLogindIdleBlock::ReadAgain() {
  const unique_bus_message call = NewPropertyGet(FBus, logind::Service, logind::ManagerPath,
                                                 logind::ManagerInterface, Property);
  FRead = CallAsync(FLoop, FBus, call.get(), [this](sd_bus_message* reply) {
    const char* what = nullptr;
    // No logind (or one without the property): nothing is blocked.
    const bool read = !sd_bus_message_is_method_error(reply, nullptr) &&
                      sd_bus_message_read(reply, "v", "s", &what) >= 0;
    FRead.reset();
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
  const bool invalidated = ReadPropertiesChanged(
      signal, Property,
      [this](sd_bus_message* atVariant) {
        const char* what = nullptr;
        ThrowOnBusError(sd_bus_message_read(atVariant, "v", "s", &what),
                        "logind's PropertiesChanged");
        FRead.reset();  // an answer on its way would be older
        Set(NamesIdle(what));
      },
      "logind's PropertiesChanged");
  if (invalidated) {
    ReadAgain();
  }
}

}  // namespace idle
