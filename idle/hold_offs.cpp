#include "idle/hold_offs.h"

namespace idle {

std::vector<std::unique_ptr<IHoldOff>> MakeHoldOffs(const THoldOffContext& /*context*/,
                                                    const IHoldOff::TChanged& /*changed*/) {
  std::vector<std::unique_ptr<IHoldOff>> holdOffs;
  // One line per kind, e.g.
  //   holdOffs.push_back(std::make_unique<TSomeHoldOff>(context.SessionBus, changed));
  return holdOffs;
}

}  // namespace idle
