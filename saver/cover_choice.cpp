#include "saver/cover_choice.h"

namespace saver {

TCoverWay ChooseCover(bool managerRuns, std::size_t monitorCount, bool managerSpansMonitors) {
  // A manager that cannot span monitors would leave all but one uncovered.
  if (managerRuns && (monitorCount <= 1 || managerSpansMonitors)) {
    return TCoverWay::Manager;
  }
  return TCoverWay::ByItself;
}

}  // namespace saver
