#include "idle/x11_idle.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "idle/service_log.h"
#include "x11/error_trap.h"

namespace idle {

namespace {

struct TXReleaser {
  void operator()(Display* p) const { XCloseDisplay(p); }
  void operator()(XScreenSaverInfo* p) const { XFree(p); }
  void operator()(XResClient* p) const { XFree(p); }
  void operator()(XResType* p) const { XFree(p); }
};
template <typename T>
using TX = std::unique_ptr<T, TXReleaser>;

using std::chrono::milliseconds;

// While idle: how often input is looked for (the server tells of it only
// through its own saver, whose settings stay the user's).
constexpr milliseconds InputCheck{1000};

class TX11Idle final : public IIdleSource {
 public:
  TX11Idle(TEventLoop& loop, TX<Display> display, TIdleReports reports)
      : FLoop(loop), FDisplay(std::move(display)), FReports(std::move(reports)) {
    int event = 0;
    int error = 0;
    FSuspendType = XResQueryExtension(FDisplay.get(), &event, &error)
                       ? XInternAtom(FDisplay.get(), "SaverSuspend", False)
                       : None;
    if (FSuspendType == None) {
      Log("the X server has no X-Resource extension: XScreenSaverSuspend is not seen");
    }
    FConnection =
        FLoop.AddIo(ConnectionNumber(FDisplay.get()), EPOLLIN, [this](std::uint32_t) { Read(); });
  }

  std::string Name() const override { return "the X server's MIT-SCREEN-SAVER extension"; }

  void Restart(std::chrono::seconds timeout) override {
    FTimeout = timeout;
    FIdle = false;
    // A new count from now: the idle time so far does not count.
    FLastCheck = std::chrono::steady_clock::now();
    FCountFrom = IdleTime();
    FLastIdle = FCountFrom;
    Check();
  }

 private:
  milliseconds IdleTime() {
    TX<XScreenSaverInfo> info(XScreenSaverAllocInfo());
    XScreenSaverQueryInfo(FDisplay.get(), DefaultRootWindow(FDisplay.get()), info.get());
    return milliseconds(info->idle);
  }

  // Whether any client holds the server's saver off (XScreenSaverSuspend):
  // the server keeps a record of type SaverSuspend for each.
  bool Suspended() {
    if (FSuspendType == None) {
      return false;
    }
    int count = 0;
    XResClient* clients = nullptr;
    if (XResQueryClients(FDisplay.get(), &count, &clients) == 0) {
      return false;
    }
    const TX<XResClient> ownedClients(clients);
    for (int i = 0; i < count; ++i) {
      int types = 0;
      XResType* typeCounts = nullptr;
      // A client may have left since the list was made: its error is expected.
      bool answered = false;
      FErrors.Quietly([&] {
        answered = XResQueryClientResources(FDisplay.get(), clients[i].resource_base, &types,
                                            &typeCounts) != 0;
      });
      if (!answered) {
        continue;
      }
      const TX<XResType> ownedTypes(typeCounts);
      if (std::any_of(typeCounts, typeCounts + types, [this](const XResType& type) {
            return type.resource_type == FSuspendType && type.count > 0;
          })) {
        return true;
      }
    }
    return false;
  }

  void Check() {
    // Taken before the server is asked: a late answer makes the idle time
    // look longer, never shorter.
    const auto now = std::chrono::steady_clock::now();
    const milliseconds idle = IdleTime();
    // Input, or XResetScreenSaver, sets the idle time back: it is then
    // shorter than the last one plus the time since (with a second's slack
    // for a late answer before).
    const auto since = std::chrono::duration_cast<milliseconds>(now - FLastCheck);
    const bool input = idle + milliseconds(1000) < FLastIdle + since;
    FLastIdle = idle;
    FLastCheck = now;
    if (input) {
      FCountFrom = milliseconds(0);
    }
    const milliseconds timeout = FTimeout;
    if (FIdle) {
      if (input) {
        FIdle = false;
        FReports.UserBack();
      }
    } else if (idle - FCountFrom >= timeout) {
      if (Suspended()) {
        // Its end sets the idle time back to 0; no event tells of it.
        Wait(timeout);
        return;
      }
      FIdle = true;
      FReports.Idle();
    }
    if (FIdle) {
      Wait(InputCheck);
    } else {
      Wait(std::max(timeout - (idle - FCountFrom), milliseconds(1)));
    }
  }

  void Wait(milliseconds delay) {
    FTimer = FLoop.AddTimer(delay, [this] { Check(); });
  }

  // Nothing is selected, so what comes is an error or the connection's end:
  // XPending notices a closed connection, and Xlib then ends the process
  // with its own message.
  void Read() {
    while (XPending(FDisplay.get()) > 0) {
      XEvent event;
      XNextEvent(FDisplay.get(), &event);
    }
  }

  TEventLoop& FLoop;
  TX<Display> FDisplay;
  x11::TErrorTrap FErrors{FDisplay.get()};
  TIdleReports FReports;
  Atom FSuspendType = None;
  milliseconds FTimeout{0};
  milliseconds FCountFrom{0};
  milliseconds FLastIdle{0};
  std::chrono::steady_clock::time_point FLastCheck;
  bool FIdle = false;
  unique_event_source FConnection;
  unique_event_source FTimer;
};

}  // namespace

std::unique_ptr<IIdleSource> OpenX11Idle(TEventLoop& loop, std::chrono::seconds timeout,
                                         TIdleReports reports) {
  TX<Display> display(XOpenDisplay(nullptr));
  if (!display) {
    return nullptr;
  }
  int event = 0;
  int error = 0;
  if (!XScreenSaverQueryExtension(display.get(), &event, &error)) {
    return nullptr;
  }
  auto source = std::make_unique<TX11Idle>(loop, std::move(display), std::move(reports));
  source->Restart(timeout);
  return source;
}

}  // namespace idle
