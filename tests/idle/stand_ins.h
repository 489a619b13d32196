#pragma once

// Stand-ins for the desktop's services the inhibitors ask, each on a
// connection of its own to a private bus (see bus_rig.h).
#include <cstdint>
#include <string>

#include "bus_rig.h"

namespace bustest {

// logind's Manager (org.freedesktop.login1 on the system bus), with the
// "what" of the blocking locks in BlockInhibited. logind announces a change
// of it with the new value, or only with its name (invalidated), as the
// property is marked.
enum class ELogindAnnounces { Value, NameOnly };

class TStandInLogind {
 public:
  TStandInLogind(TLoop& loop, const std::string& address, ELogindAnnounces announces,
                 std::string blocked);
  TStandInLogind(const TStandInLogind&) = delete;
  TStandInLogind& operator=(const TStandInLogind&) = delete;
  void Block(const std::string& what);
  // Another property changes; BlockInhibited does not.
  void IdleHintChanged();

 private:
  idle::unique_bus FBus;
  idle::unique_bus_slot FObject;
  std::string FBlocked;
};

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
