/*
 * Serves two objects over sd-bus: one answers reads of BlockInhibited, the other HasInhibition
 * calls. Each constructor connects, registers its object and only then requests the well-known
 * name, so a client that sees the name owned finds the object there. Block() and Hold() store the
 * new state before they announce it, and the callbacks in the vtables read that state whenever
 * sd-bus asks for it.
 */
#include "stand_ins.h"

#include "idle/bus_calls.h"

namespace bustest {

using idle::ThrowOnBusError;

namespace {

constexpr const char* Logind = "org.freedesktop.login1";
constexpr const char* ManagerPath = "/org/freedesktop/login1";
constexpr const char* ManagerInterface = "org.freedesktop.login1.Manager";

// `value` is the FBlocked address given at registration, as the vtable offset is 0. The string is
// read afresh each time, so it must stay at that address while the object is registered.
int GetBlockInhibited(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                      void* value, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", static_cast<std::string*>(value)->c_str());
}
int GetIdleHint(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 1);
}

// With EMITS_CHANGE, sd-bus calls the getter while it builds PropertiesChanged and puts the value
// in the signal.
const sd_bus_vtable SendsValue[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("BlockInhibited", "s", GetBlockInhibited, 0,
                    SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("IdleHint", "b", GetIdleHint, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END,
};
// With EMITS_INVALIDATION the signal lists BlockInhibited by name only, so a listener has to read
// the property to learn its value. IdleHint still goes with its value.
const sd_bus_vtable SendsName[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("BlockInhibited", "s", GetBlockInhibited, 0,
                    SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_PROPERTY("IdleHint", "b", GetIdleHint, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END,
};

constexpr const char* Agent = "org.kde.Solid.PowerManagement.PolicyAgent";
constexpr const char* AgentPath = "/org/kde/Solid/PowerManagement/PolicyAgent";
constexpr const char* AgentInterface = "org.kde.Solid.PowerManagement.PolicyAgent";

}  // namespace

TStandInLogind::TStandInLogind(TLoop& loop, const std::string& address, ELogindAnnounces announces,
                               std::string blocked)
    : FBus(loop.Connect(address)), FBlocked(std::move(blocked)) {
  sd_bus_slot* slot = nullptr;
  ThrowOnBusError(sd_bus_add_object_vtable(
                      FBus.get(), &slot, ManagerPath, ManagerInterface,
                      announces == ELogindAnnounces::Value ? SendsValue : SendsName, &FBlocked),
                  "serving logind's Manager");
  FObject.reset(slot);
  ThrowOnBusError(sd_bus_request_name(FBus.get(), Logind, 0), "owning logind's name");
}

void TStandInLogind::Block(const std::string& what) {
  // Set before the signal is sent: for SendsValue the getter runs inside the emit call and would
  // otherwise announce the old value.
  FBlocked = what;
  ThrowOnBusError(sd_bus_emit_properties_changed(FBus.get(), ManagerPath, ManagerInterface,
                                                 "BlockInhibited", nullptr),
                  "announcing BlockInhibited");
}

// Sends a PropertiesChanged without BlockInhibited in it. IdleHint itself reads as true every
// time.
void TStandInLogind::IdleHintChanged() {
  ThrowOnBusError(sd_bus_emit_properties_changed(FBus.get(), ManagerPath, ManagerInterface,
                                                 "IdleHint", nullptr),
                  "announcing IdleHint");
}

// Registers `this` as the userdata, which the static callbacks cast back to reach the agent's
// state.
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

// The signal's content is fixed, one entry added ("player", "a film") and an empty list removed,
// even for types 0. A listener therefore learns the new state only by asking. In the other branch
// sd-bus fetches the value through OnActiveInhibitions, which already sees the new FTypes.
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

// A static member, so that the table can name the private callbacks; the array is static because
// sd-bus keeps using it after registration.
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
  // Counted only once the argument has been read, so a malformed call leaves both records as they
  // were.
  ++agent.FAnswers;
  agent.FAskedTypes = types;
  // One shared bit is enough: holding 4, a question about 5 gets true and one about 1 gets false.
  return sd_bus_reply_method_return(call, "b", (agent.FTypes & types) != 0 ? 1 : 0);
}

int TStandInAgent::OnActiveInhibitions(sd_bus*, const char*, const char*, const char*,
                                       sd_bus_message* reply, void* self, sd_bus_error*) {
  auto& agent = *static_cast<TStandInAgent*>(self);
  // Only whether something is held shows here: types 0 gives an empty array, other values the same
  // single entry.
  if (agent.FTypes == 0) {
    return sd_bus_message_append(reply, "a(ssssu)", 0);
  }
  return sd_bus_message_append(reply, "a(ssssu)", 1, "idle", "player", "a film", "block", 3u);
}

}  // namespace bustest
