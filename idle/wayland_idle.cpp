/*
 * Turns a Wayland compositor's idle and resume events into calls on the caller's reports. Opening
 * connects, and binding collects a seat and an idle protocol from the registry before the first
 * notification is requested. From then on the event loop drives the connection: reading queues
 * events, dispatching runs the static listeners, and these reach the object through their data
 * pointer. A lost connection leaves the loop callbacks as an exception.
 */
#include "idle/wayland_idle.h"

#include <wayland-client.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

namespace idle {

namespace {

struct TWaylandReleaser {
  void operator()(wl_display* p) const { wl_display_disconnect(p); }
  void operator()(wl_registry* p) const { wl_registry_destroy(p); }
  void operator()(wl_seat* p) const { wl_seat_destroy(p); }
  void operator()(ext_idle_notifier_v1* p) const { ext_idle_notifier_v1_destroy(p); }
  void operator()(ext_idle_notification_v1* p) const { ext_idle_notification_v1_destroy(p); }
  void operator()(org_kde_kwin_idle* p) const { org_kde_kwin_idle_destroy(p); }
  // Release is a request of the protocol, so the compositor drops its timeout along with the local
  // proxy.
  void operator()(org_kde_kwin_idle_timeout* p) const { org_kde_kwin_idle_timeout_release(p); }
};
template <typename T>
using TWayland = std::unique_ptr<T, TWaylandReleaser>;

// The protocols take 32-bit milliseconds: 300 s becomes 300000, and the value fits up to 4294967
// s.
std::uint32_t Milliseconds(std::chrono::seconds timeout) {
  return static_cast<std::uint32_t>(std::chrono::milliseconds(timeout).count());
}

class TWaylandIdle final : public IIdleSource {
 public:
  TWaylandIdle(TEventLoop& loop, TWayland<wl_display> display, TIdleReports reports)
      : FLoop(loop), FDisplay(std::move(display)), FReports(std::move(reports)) {}

  // False when the compositor offers no seat or no idle protocol.
  bool Bind(std::chrono::seconds timeout) {
    FRegistry.reset(wl_display_get_registry(FDisplay.get()));
    wl_registry_add_listener(FRegistry.get(), &RegistryListener, this);
    // The registry's announcements arrive during this roundtrip, so Global has filled the seat and
    // protocol members before they are tested below.
    if (wl_display_roundtrip(FDisplay.get()) < 0) {
      return false;
    }
    if (!FSeat || (!FNotifier && !FKdeIdle)) {
      return false;
    }
    Restart(timeout);
    // Registered only once binding has succeeded, so a failed attempt leaves no loop callback
    // holding this object.
    FConnection = FLoop.AddIo(
        wl_display_get_fd(FDisplay.get()), EPOLLIN, [this](std::uint32_t events) { Read(events); },
        [this] { Flush(); });
    return true;
  }

  std::string Name() const override { return FProtocol; }

  // The timeout is fixed when a notification is created, so a new one means a new object. The old
  // one goes first, which leaves one at a time to report.
  void Restart(std::chrono::seconds timeout) override {
    FNotification.reset();
    FKdeTimeout.reset();
    if (FNotifier) {
      FProtocol = "ext_idle_notifier_v1";
      FNotification.reset(ext_idle_notifier_v1_get_idle_notification(
          FNotifier.get(), Milliseconds(timeout), FSeat.get()));
      ext_idle_notification_v1_add_listener(FNotification.get(), &NotificationListener, this);
    } else {
      FProtocol = "org_kde_kwin_idle";
      FKdeTimeout.reset(
          org_kde_kwin_idle_get_idle_timeout(FKdeIdle.get(), FSeat.get(), Milliseconds(timeout)));
      org_kde_kwin_idle_timeout_add_listener(FKdeTimeout.get(), &KdeTimeoutListener, this);
    }
    // The requests above are only queued on the client side until a flush sends them.
    wl_display_flush(FDisplay.get());
  }

 private:
  // Before the loop sleeps: what was queued is handled and what was asked
  // is sent.
  void Flush() {
    wl_display_dispatch_pending(FDisplay.get());
    // EAGAIN means the socket is full for now: the unsent rest stays buffered for a later flush.
    if (wl_display_flush(FDisplay.get()) < 0 && errno != EAGAIN) {
      Lost();
    }
  }

  void Read(std::uint32_t events) {
    // Nonzero means events are already queued; reading is then skipped and the dispatch below
    // handles them. After a zero, the read must follow, as it ends the announced intent.
    if (wl_display_prepare_read(FDisplay.get()) == 0) {
      if (wl_display_read_events(FDisplay.get()) < 0) {
        Lost();
      }
    }
    if (wl_display_dispatch_pending(FDisplay.get()) < 0) {
      Lost();
    }
    // Tested last, so events read together with a hang-up are still delivered.
    if ((events & (EPOLLHUP | EPOLLERR)) != 0) {
      Lost();
    }
  }

  [[noreturn]] void Lost() {
    throw std::runtime_error("the Wayland compositor closed the connection");
  }

  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t /*version*/) {
    auto& self = *static_cast<TWaylandIdle*>(data);
    // The first seat announced is kept; later ones match no branch and are ignored.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self.FSeat) {
      self.FSeat.reset(
          static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1)));
    } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
      self.FNotifier.reset(static_cast<ext_idle_notifier_v1*>(
          wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1)));
    } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
      self.FKdeIdle.reset(static_cast<org_kde_kwin_idle*>(
          wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1)));
    }
  }
  static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

  static void Idled(void* data, ext_idle_notification_v1*) {
    static_cast<TWaylandIdle*>(data)->FReports.Idle();
  }
  static void Resumed(void* data, ext_idle_notification_v1*) {
    static_cast<TWaylandIdle*>(data)->FReports.UserBack();
  }
  static void KdeIdle(void* data, org_kde_kwin_idle_timeout*) {
    static_cast<TWaylandIdle*>(data)->FReports.Idle();
  }
  static void KdeResumed(void* data, org_kde_kwin_idle_timeout*) {
    static_cast<TWaylandIdle*>(data)->FReports.UserBack();
  }

  // libwayland keeps a pointer to the listener instead of copying it, hence static storage. The
  // entries follow the protocol's event order.
  static constexpr wl_registry_listener RegistryListener{Global, GlobalRemove};
  static constexpr ext_idle_notification_v1_listener NotificationListener{Idled, Resumed};
  static constexpr org_kde_kwin_idle_timeout_listener KdeTimeoutListener{KdeIdle, KdeResumed};

  TEventLoop& FLoop;
  // Members go in reverse order: the objects first, the connection last.
  TWayland<wl_display> FDisplay;
  TIdleReports FReports;
  std::string FProtocol;  // the one in use
  TWayland<wl_registry> FRegistry;
  TWayland<wl_seat> FSeat;
  TWayland<ext_idle_notifier_v1> FNotifier;
  TWayland<ext_idle_notification_v1> FNotification;
  TWayland<org_kde_kwin_idle> FKdeIdle;
  TWayland<org_kde_kwin_idle_timeout> FKdeTimeout;
  // Declared last and so destroyed first, before the objects its callbacks use.
  unique_event_source FConnection;
};

}  // namespace

std::unique_ptr<IIdleSource> OpenWaylandIdle(TEventLoop& loop, std::chrono::seconds timeout,
                                             TIdleReports reports) {
  TWayland<wl_display> display(wl_display_connect(nullptr));
  if (!display) {
    return nullptr;
  }
  // On the heap before binding, because the listeners and loop callbacks keep its address. If
  // binding fails, its destructor closes the connection.
  auto source = std::make_unique<TWaylandIdle>(loop, std::move(display), std::move(reports));
  if (!source->Bind(timeout)) {
    return nullptr;
  }
  return source;
}

}  // namespace idle
