#include "idle/powerdevil_inhibitions.h"

#include <cstdint>
#include <utility>

#include "idle/bus_error.h"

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
constexpr const char* ChangesMatch =
    "type='signal',sender='org.kde.Solid.PowerManagement.PolicyAgent',"
    "path='/org/kde/Solid/PowerManagement/PolicyAgent',"
    "interface='org.kde.Solid.PowerManagement.PolicyAgent',member='InhibitionsChanged'";
constexpr const char* PropertiesMatch =
    "type='signal',sender='org.kde.Solid.PowerManagement.PolicyAgent',"
    "path='/org/kde/Solid/PowerManagement/PolicyAgent',"
    "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
    "arg0='org.kde.Solid.PowerManagement.PolicyAgent'";
constexpr const char* OwnerMatch =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.kde.Solid.PowerManagement.PolicyAgent'";

TPowerDevilInhibitions& Self(void* self) {
  return *static_cast<TPowerDevilInhibitions*>(self);
}

}  // namespace

TPowerDevilInhibitions::TPowerDevilInhibitions(sd_bus* session, TChanged changed)
    : FBus(session), FChanged(std::move(changed)) {
  sd_bus_slot* slot = nullptr;
  CheckBus(sd_bus_add_match(FBus, &slot, ChangesMatch, OnInhibitionsChanged, this),
           "watching PowerDevil's inhibitions");
  FChangesWatch.reset(slot);
  CheckBus(sd_bus_add_match(FBus, &slot, PropertiesMatch, OnInhibitionsChanged, this),
           "watching PowerDevil's inhibitions");
  FPropertiesWatch.reset(slot);
  CheckBus(sd_bus_add_match(FBus, &slot, OwnerMatch, OnOwnerChanged, this),
           "watching PowerDevil on the session bus");
  FOwnerWatch.reset(slot);
  CheckBus(AskAgain(), "asking PowerDevil for its inhibitions");
}

int TPowerDevilInhibitions::AskAgain() {
  sd_bus_slot* slot = nullptr;
  // Never starts PowerDevil by bus activation: only one that runs counts.
  sd_bus_message* call = nullptr;
  int r = sd_bus_message_new_method_call(FBus, &call, Agent, AgentPath, AgentInterface,
                                         "HasInhibition");
  const unique_bus_message owned(call);
  if (r >= 0) {
    r = sd_bus_message_set_auto_start(call, 0);
  }
  if (r >= 0) {
    r = sd_bus_message_append(call, "u", ChangeScreenSettings);
  }
  if (r >= 0) {
    r = sd_bus_call_async(FBus, &slot, call, OnAnswer, this, 0);
  }
  FQuestion.reset(slot);
  return r;
}

void TPowerDevilInhibitions::Set(bool inhibited) {
  if (inhibited != FInhibited) {
    FInhibited = inhibited;
    FChanged();
  }
}

int TPowerDevilInhibitions::OnAnswer(sd_bus_message* reply, void* self, sd_bus_error*) {
  auto& agent = Self(self);
  agent.FQuestion.reset();
  int inhibited = 0;
  // No agent, or an error: nothing held off by it.
  const bool read = !sd_bus_message_is_method_error(reply, nullptr) &&
                    sd_bus_message_read(reply, "b", &inhibited) >= 0;
  agent.Set(read && inhibited != 0);
  return 0;
}

int TPowerDevilInhibitions::OnInhibitionsChanged(sd_bus_message*, void* self, sd_bus_error*) {
  return Self(self).AskAgain();
}

int TPowerDevilInhibitions::OnOwnerChanged(sd_bus_message* signal, void* self, sd_bus_error*) {
  auto& agent = Self(self);
  const char* name = nullptr;
  const char* oldOwner = nullptr;
  const char* newOwner = nullptr;
  if (sd_bus_message_read(signal, "sss", &name, &oldOwner, &newOwner) < 0) {
    return 0;
  }
  if (*newOwner == '\0') {
    agent.FQuestion.reset();
    agent.Set(false);
    return 0;
  }
  return agent.AskAgain();
}

}  // namespace idle
