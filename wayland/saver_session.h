#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "saver/input_report.h"
#include "saver/mouse_start.h"
#include "saver/options.h"
#include "saver/saver_screen.h"
#include "wayland/globals.h"
#include "wayland/layout_surface.h"
#include "wayland/output_view.h"
#include "wayland/seat.h"

namespace wayland {

// The saver on a compositor: one view per output (or the plain window),
// one picture over them all, the saver's input rules.
class TSaverSession {
 public:
  // Covers every output (or opens the plain window) and starts the saver,
  // which tells `report` of each key, button and movement that reaches it.
  // Throws TProgramError when the compositor lacks a shell the path needs.
  TSaverSession(TGlobals& globals, const saver::TOptions& options, saver::TInputReport& report);
  TSaverSession(const TSaverSession&) = delete;
  TSaverSession& operator=(const TSaverSession&) = delete;

  // Until the saver (or the window) ends; its exit status. Throws
  // TProgramError for a protocol error or a lost compositor.
  int Run();

 private:
  // The views with a picture, drawn in.
  std::vector<TOutputView*> Views() const;

  void Cover(TOutput& output);

  void LetGo(TOutput& output);
  // After a view went: the others ask for the keyboard again.
  void KeepKeyboard();

  bool AnyFullscreenClosed() const;

  // The picture over every view, as the layout surface lays them out.
  void Relayout();

  // Takes in views that came, went or changed size.
  void Update();

  std::vector<TOutputView*> AllViews() const;

  void Present();

  // Pauses the rain once no output has taken a frame for a while, and
  // resumes it when one does or input comes.
  void PauseWhileNothingShows(saver::TClock::time_point now);

  void PointerAt(wl_surface* surface, double x, double y);

  TGlobals& FGlobals;
  bool FFullscreen;
  saver::TInputReport& FReport;
  TViewKind FKind = TViewKind::Layer;
  TSeat FSeat;
  std::map<std::uint32_t, std::unique_ptr<TOutputView>> FViews;
  // Views of outputs that went while events were being handled, destroyed
  // once all are handled: libwayland (1.21) never frees a surface destroyed
  // while an event still queued (the pointer's leave) names it.
  std::vector<std::unique_ptr<TOutputView>> FGone;
  std::unique_ptr<TOutputView> FWindow;
  TLayoutSurface FSurface;
  std::unique_ptr<saver::TSaverScreen> FScreen;
  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  bool FLayoutChanged = false;
  saver::TMouseStart FPointer;
  bool FEnded = false;
  // Input came since the loop last looked.
  bool FInput = false;
  // When the rain last started or resumed.
  saver::TClock::time_point FResumed;
};

}  // namespace wayland
