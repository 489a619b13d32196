#include "wayland/saver_session.h"

#include <poll.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>

#include "rain/random_source.h"
#include "saver/covering_rect.h"
#include "saver/frame_wait.h"
#include "saver/program_error.h"

namespace wayland {

TSaverSession::TSaverSession(TGlobals& globals, const saver::TOptions& options,
                             saver::TInputReport& report)
    : FGlobals(globals),
      FFullscreen(options.Target == saver::TTarget::Fullscreen),
      FReport(report),
      FSeat(globals.Seat()) {
  FSeat.PointerAt = [this](wl_surface* surface, double x, double y, bool moved) {
    FInput = true;
    // An enter is no one's input: a surface mapped under a pointer at rest.
    if (moved) {
      FReport.Reached();
    }
    PointerAt(surface, x, y);
  };
  FSeat.ButtonPressed = [this] {
    FInput = true;
    FReport.Reached();
    FEnded = FEnded || FFullscreen;
  };
  // The saver ends on any key; the plain window on q, Q and Esc.
  FSeat.KeyPressed = [this](xkb_keysym_t key) {
    FInput = true;
    FReport.Reached();
    FEnded = FEnded || FFullscreen || key == XKB_KEY_q || key == XKB_KEY_Q || key == XKB_KEY_Escape;
  };
  if (FFullscreen) {
    FKind = globals.LayerShell() != nullptr ? TViewKind::Layer : TViewKind::Fullscreen;
    if (FKind == TViewKind::Fullscreen && globals.WmBase() == nullptr) {
      throw saver::TProgramError("the compositor has neither zwlr_layer_shell_v1 nor xdg_wm_base",
                                 saver::StatusFailure);
    }
    // Each output is covered once it is described.
    globals.OutputChanged = [this](TOutput& output) { Cover(output); };
    globals.OutputRemoved = [this](TOutput& output) { LetGo(output); };
  } else {
    if (globals.WmBase() == nullptr) {
      throw saver::TProgramError("the compositor has no xdg_wm_base", saver::StatusFailure);
    }
    FKind = TViewKind::Window;
    FWindow = std::make_unique<TOutputView>(globals, nullptr, TViewKind::Window);
  }
  // The outputs and the seat's devices, then every view's first size.
  globals.Roundtrip();
  globals.Roundtrip();
  Relayout();
  FScreen = std::make_unique<saver::TSaverScreen>(FSurface, options.Glyphs, FWidth, FHeight,
                                                  options.ShowFrameRate,
                                                  rain::TRandomGenerator::ClockSeed());
  FResumed = saver::TClock::now();
  FScreen->Start(FResumed);
}

int TSaverSession::Run() {
  for (;;) {
    FGlobals.Dispatch();
    FGone.clear();
    if (FEnded || (FWindow && FWindow->Closed()) || AnyFullscreenClosed()) {
      return 0;
    }
    Update();
    const saver::TClock::time_point now = saver::TClock::now();
    PauseWhileNothingShows(now);
    if (now >= FScreen->Deadline()) {
      FScreen->TimeReached(now);
    }
    Present();
    const int fd = FGlobals.Flush();
    // Paused, it sleeps until the compositor or the seat says something.
    int timeout = -1;
    if (FScreen->Deadline() != saver::TClock::time_point::max()) {
      const auto wait =
          std::chrono::ceil<std::chrono::milliseconds>(FScreen->Deadline() - saver::TClock::now());
      timeout = static_cast<int>(std::max<long long>(wait.count(), 0));
    }
    pollfd connection{fd, POLLIN, 0};
    if (poll(&connection, 1, timeout) < 0 && errno != EINTR) {
      throw saver::TProgramError("poll failed", saver::StatusFailure);
    }
  }
}

void TSaverSession::PauseWhileNothingShows(saver::TClock::time_point now) {
  std::vector<std::optional<saver::TClock::time_point>> waiting;
  for (const TOutputView* view : Views()) {
    waiting.push_back(view->WaitingSince());
  }
  const auto nothingShown = saver::NothingShownFrom(waiting, FResumed);
  if (FScreen->Paused()) {
    // A frame taken, or someone at the seat: the rain goes on where it stood.
    if (!nothingShown || FInput) {
      FResumed = now;
      FScreen->Resume(now);
    }
  } else if (nothingShown && now >= *nothingShown) {
    FScreen->Pause();
  }
  FInput = false;
}

void TSaverSession::Cover(TOutput& output) {
  const auto found = FViews.find(output.Name);
  if (found == FViews.end()) {
    FViews.emplace(output.Name, std::make_unique<TOutputView>(FGlobals, &output, FKind));
  } else if (found->second->OutputChanged()) {
    // Moved or resized, it may have left the pointer outside the layout.
    FPointer.Restart();  // the compositor puts it back in without any movement
  }
  FLayoutChanged = true;
}

void TSaverSession::LetGo(TOutput& output) {
  if (const auto found = FViews.find(output.Name); found != FViews.end()) {
    found->second->OutputGone();
    FGone.push_back(std::move(found->second));
    FViews.erase(found);
  }
  FLayoutChanged = true;
  FPointer.Restart();  // it may stand over another output now without having moved
  KeepKeyboard();
}

void TSaverSession::KeepKeyboard() {
  // The view gone may have held the keyboard: every key must still end the saver.
  for (const auto& [name, view] : FViews) {
    view->AskForKeyboard();
  }
}

bool TSaverSession::AnyFullscreenClosed() const {
  return FKind == TViewKind::Fullscreen &&
         std::any_of(FViews.begin(), FViews.end(),
                     [](const auto& entry) { return entry.second->Closed(); });
}

void TSaverSession::Relayout() {
  const rain::TRect picture = FSurface.SetViews(Views());
  FWidth = picture.Right;
  FHeight = picture.Bottom;
}

void TSaverSession::Update() {
  // A layer surface the compositor closed is let go (its output is going).
  bool closed = false;
  for (auto it = FViews.begin(); it != FViews.end();) {
    if (FKind == TViewKind::Layer && it->second->Closed()) {
      it = FViews.erase(it);
      closed = true;
    } else {
      ++it;
    }
  }
  if (closed) {
    FLayoutChanged = true;
    KeepKeyboard();
  }
  std::vector<TOutputView*> fresh;
  for (TOutputView* view : AllViews()) {
    if (view->TakeResized()) {
      fresh.push_back(view);
      FLayoutChanged = true;
    }
  }
  if (!FLayoutChanged) {
    return;
  }
  FLayoutChanged = false;
  const std::int32_t width = FWidth;
  const std::int32_t height = FHeight;
  Relayout();
  if (width != FWidth || height != FHeight) {
    FScreen->Resized(FWidth, FHeight);
    return;
  }
  // The same picture: a new view shows its part of it from now on.
  for (TOutputView* view : fresh) {
    FScreen->Exposed(FSurface.PlaceOf(*view));
  }
}

void TSaverSession::Present() {
  for (TOutputView* view : AllViews()) {
    view->Present();
  }
}

void TSaverSession::PointerAt(wl_surface* surface, double x, double y) {
  // While an output is described anew, the compositor may put the pointer
  // into the new layout before the description ends: a place mixing the
  // old layout and the new counts for nothing.
  if (!FFullscreen || FGlobals.OutputChanging()) {
    return;
  }
  for (const auto& [name, view] : FViews) {
    if (view->Surface() == surface) {
      // In the layout's coordinates: a move across two outputs' border
      // counts as the distance it really is.
      const auto layoutX = static_cast<std::int32_t>(std::floor(view->LayoutLeft() + x));
      const auto layoutY = static_cast<std::int32_t>(std::floor(view->LayoutTop() + y));
      FEnded = FEnded || FPointer.MovedAway(layoutX, layoutY);
      return;
    }
  }
}

std::vector<TOutputView*> TSaverSession::Views() const {
  std::vector<TOutputView*> views;
  if (FWindow) {
    views.push_back(FWindow.get());
  }
  for (const auto& [name, view] : FViews) {
    if (view->Configured() && !view->Closed()) {
      views.push_back(view.get());
    }
  }
  return views;
}

std::vector<TOutputView*> TSaverSession::AllViews() const {
  std::vector<TOutputView*> views;
  if (FWindow) {
    views.push_back(FWindow.get());
  }
  for (const auto& [name, view] : FViews) {
    views.push_back(view.get());
  }
  return views;
}

}  // namespace wayland
