#include "idle/logind_idle_block.h"

#include <string_view>
#include <utility>

#include "idle/bus_error.h"
#include "idle/inhibit_what.h"

namespace idle {
namespace {

constexpr const char* Logind = "org.freedesktop.login1";
constexpr const char* ManagerPath = "/org/freedesktop/login1";
constexpr const char* ManagerInterface = "org.freedesktop.login1.Manager";
constexpr std::string_view Property = "BlockInhibited";

constexpr const char* PropertiesMatch =
    "type='signal',sender='org.freedesktop.login1',path='/org/freedesktop/login1',"
    "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
    "arg0='org.freedesktop.login1.Manager'";
constexpr const char* OwnerMatch =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.freedesktop.login1'";

TLogindIdleBlock& Self(void* self) {
  return *static_cast<TLogindIdleBlock*>(self);
}

}  // namespace

TLogindIdleBlock::TLogindIdleBlock(sd_bus* system, TChanged changed)
    : FBus(system), FChanged(std::move(changed)) {
  sd_bus_slot* slot = nullptr;
  CheckBus(sd_bus_add_match(FBus, &slot, PropertiesMatch, OnPropertiesChanged, this),
           "watching logind's properties");
  FPropertiesWatch.reset(slot);
  CheckBus(sd_bus_add_match(FBus, &slot, OwnerMatch, OnOwnerChanged, this),
           "watching logind on the system bus");
  FOwnerWatch.reset(slot);
  CheckBus(ReadAgain(), "asking logind for BlockInhibited");
}

int TLogindIdleBlock::ReadAgain() {
  sd_bus_slot* slot = nullptr;
  const int r =
      sd_bus_call_method_async(FBus, &slot, Logind, ManagerPath, "org.freedesktop.DBus.Properties",
                               "Get", OnValue, this, "ss", ManagerInterface, Property.data());
  FRead.reset(slot);
  return r;
}

void TLogindIdleBlock::Set(bool blocked) {
  if (blocked != FBlocked) {
    FBlocked = blocked;
    FChanged();
  }
}

int TLogindIdleBlock::OnValue(sd_bus_message* reply, void* self, sd_bus_error*) {
  auto& block = Self(self);
  block.FRead.reset();
  const char* what = nullptr;
  // No logind (or one without the property): nothing is blocked.
  const bool read = !sd_bus_message_is_method_error(reply, nullptr) &&
                    sd_bus_message_read(reply, "v", "s", &what) >= 0;
  block.Set(read && NamesIdle(what));
  return 0;
}

// logind sends the new value, or (for properties it marks so) only the
// property's name among the invalidated ones: then it is read again.
int TLogindIdleBlock::OnPropertiesChanged(sd_bus_message* signal, void* self, sd_bus_error*) {
  auto& block = Self(self);
  if (sd_bus_message_skip(signal, "s") < 0 ||
      sd_bus_message_enter_container(signal, SD_BUS_TYPE_ARRAY, "{sv}") < 0) {
    return 0;
  }
  while (sd_bus_message_enter_container(signal, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
    const char* name = nullptr;
    const char* what = nullptr;
    if (sd_bus_message_read(signal, "s", &name) < 0) {
      return 0;
    }
    if (name == Property) {
      if (sd_bus_message_read(signal, "v", "s", &what) < 0) {
        return 0;
      }
      block.FRead.reset();  // an older read's answer would be out of date
      block.Set(NamesIdle(what));
    } else if (sd_bus_message_skip(signal, "v") < 0) {
      return 0;
    }
    if (sd_bus_message_exit_container(signal) < 0) {
      return 0;
    }
  }
  if (sd_bus_message_exit_container(signal) < 0) {
    return 0;
  }
  if (sd_bus_message_enter_container(signal, SD_BUS_TYPE_ARRAY, "s") < 0) {
    return 0;
  }
  const char* name = nullptr;
  while (sd_bus_message_read(signal, "s", &name) > 0) {
    if (name == Property) {
      return block.ReadAgain();
    }
  }
  return 0;
}

int TLogindIdleBlock::OnOwnerChanged(sd_bus_message* signal, void* self, sd_bus_error*) {
  auto& block = Self(self);
  const char* name = nullptr;
  const char* oldOwner = nullptr;
  const char* newOwner = nullptr;
  if (sd_bus_message_read(signal, "sss", &name, &oldOwner, &newOwner) < 0) {
    return 0;
  }
  if (*newOwner == '\0') {
    block.FRead.reset();
    block.Set(false);
    return 0;
  }
  return block.ReadAgain();
}

}  // namespace idle
