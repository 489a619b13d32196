#include "idle/powerdevil_inhibitions.h"

#include <cstdint>
#include <string>
#include <utility>

#include "idle/bus_calls.h"

namespace idle {
namespace {

constexpr const char* Agent = "org.kde.Solid.PowerManagement.PolicyAgent";
constexpr const char* AgentPath = "/org/kde/Solid/PowerManagement/PolicyAgent";
constexpr const char* AgentInterface = "org.kde.Solid.PowerManagement.PolicyAgent";
// PolicyAgent::RequiredPolicy: dimming, blanking and locking the screen on
// idle. kscreenlocker's inhibits and logind's "idle" locks both land here;
// InterruptSession (1) is suspend only.
constexpr std::uint32_t ChangeScreenSettings = 4;

// Plasma 5 announces changes with InhibitionsChanged; Plasma 6 also has the
// ActiveInhibitions property, whose changes come as PropertiesChanged.
constexpr const char* ChangesRule =
    "type='signal',sender='org.kde.Solid.PowerManagement.PolicyAgent',"
    "path='/org/kde/Solid/PowerManagement/PolicyAgent',"
    "interface='org.kde.Solid.PowerManagement.PolicyAgent',member='InhibitionsChanged'";
constexpr const char* PropertiesRule =
    "type='signal',sender='org.kde.Solid.PowerManagement.PolicyAgent',"
    "path='/org/kde/Solid/PowerManagement/PolicyAgent',"
    "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
    "arg0='org.kde.Solid.PowerManagement.PolicyAgent'";

}  // namespace

TPowerDevilInhibitions::TPowerDevilInhibitions(TEventLoop& loop, sd_bus* session, TChanged changed)
    : FLoop(loop), FBus(session), FChanged(std::move(changed)) {
  FChangesWatch = MatchRule(FLoop, FBus, ChangesRule, [this](sd_bus_message*) { AskAgain(); });
  FPropertiesWatch =
      MatchRule(FLoop, FBus, PropertiesRule, [this](sd_bus_message*) { AskAgain(); });
  FOwnerWatch = FollowOwner(FLoop, FBus, Agent, [this](const std::string& owner) {
    if (owner.empty()) {
      FQuestion.reset();
      Set(false);
    } else {
      AskAgain();  // the agent came, or came back
    }
  });
  AskAgain();  // an inhibition older than the service
}

void TPowerDevilInhibitions::AskAgain() {
  const unique_bus_message call =
      NewMethodCall(FBus, Agent, AgentPath, AgentInterface, "HasInhibition");
  // Never starts PowerDevil by bus activation: only one that runs counts.
  ThrowOnBusError(sd_bus_message_set_auto_start(call.get(), 0),
                  "cannot ask PowerDevil for its inhibitions");
  ThrowOnBusError(sd_bus_message_append(call.get(), "u", ChangeScreenSettings),
                  "cannot ask PowerDevil for its inhibitions");
  FQuestion = CallAsync(FLoop, FBus, call.get(), [this](sd_bus_message* reply) {
    int inhibited = 0;
    // No agent, or an error: nothing held off by it.
    const bool read = !sd_bus_message_is_method_error(reply, nullptr) &&
                      sd_bus_message_read(reply, "b", &inhibited) >= 0;
    FQuestion.reset();
    Set(read && inhibited != 0);
  });
}

void TPowerDevilInhibitions::Set(bool inhibited) {
  if (inhibited != FInhibited) {
    FInhibited = inhibited;
    FChanged();
  }
}

}  // namespace idle
