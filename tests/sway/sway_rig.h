#pragma once

// Tests on a real Wayland compositor: headless sway (wlroots), with its
// outputs, XWayland, screenshots (grim), keys (wtype) and a virtual pointer.
//
// sway refuses to run as root, so the compositor and every client of it run
// as an unprivileged account made for the tests (TestUser()), each sway with
// a private runtime folder (XDG_RUNTIME_DIR) that nothing else shares. The
// program under test is copied there first (UserCopy): the tree it was built
// in may be closed to that account.
//
//   swaytest::TSway sway({.Outputs = 2});
//   sway.Msg("output HEADLESS-1 resolution 1920x1080 position 0 0");
//   auto vimb = sway.Start({sway.UserCopy(VIMB_PROGRAM), "--fullscreen"}, {"DISPLAY=" +
//   sway.XDisplay()}); swaytest::TPicture left = sway.Shot("HEADLESS-1"); swaytest::TVirtualPointer
//   pointer(sway); pointer.MoveTo(2000, 300); sway.Type("a"); auto end = vimb->WaitEnd(2s);
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace swaytest {

// The account the compositor and its clients run as; made (useradd) on
// first use, and kept for later runs.
struct TTestUser {
  std::string Name;
  uid_t Uid = 0;
  gid_t Gid = 0;
};
const TTestUser& TestUser();

// In a child: becomes the test user with exactly `environment`, then runs
// `argv`. Never returns.
[[noreturn]] void ExecAsUser(const std::vector<std::string>& argv,
                             const std::vector<std::string>& environment);

// The whole of a file ("" when there is none).
std::string ReadFile(const std::string& path);

// Asks `ready` every 20 ms until it answers true, at most `timeout`; its
// last answer.
template <typename TReady>
bool Await(std::chrono::milliseconds timeout, TReady ready) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ready();
}

struct TRgb {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

// Pixels read back from the compositor, rows top first.
class TPicture {
 public:
  TPicture(int width, int height, std::vector<TRgb> pixels);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  TRgb At(int x, int y) const { return FPixels[static_cast<std::size_t>(y) * FWidth + x]; }
  // How many pixels satisfy `test`.
  template <typename TTest>
  long Count(TTest test) const {
    long n = 0;
    for (const TRgb& p : FPixels) {
      n += test(p) ? 1 : 0;
    }
    return n;
  }

 private:
  int FWidth;
  int FHeight;
  std::vector<TRgb> FPixels;
};

// A binary PPM (P6, 8 bits) as read back by grim and the other rigs'
// screenshot tools; std::runtime_error naming `what` when it is none.
TPicture PictureFromPpm(const std::string& ppm, const std::string& what);

// The colour sway fills its outputs with where no window shows (each
// output's background): the tests' programs paint none of it.
inline constexpr TRgb Background{255, 0, 255};

// An output as sway lays it out, in layout (logical) coordinates.
struct TOutput {
  std::string Name;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  double Scale = 1;
};

// The active outputs in swaymsg's get_outputs answer, in its order;
// std::runtime_error when there is none.
std::vector<TOutput> OutputsFromJson(const std::string& json);

using testprocess::TEnd;

// A program run as the test user in a sway session; stdout and stderr kept
// in files. Killed (SIGKILL) when it outlives its owner.
class TUserProcess : public testprocess::TChildProcess {
 public:
  TUserProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& logPrefix);
};

// A private runtime folder (XDG_RUNTIME_DIR) owned by the test user, removed
// with the object, and programs run there as that user: what each rig's
// compositor session is made of.
class TUserSession {
 public:
  virtual ~TUserSession();
  TUserSession(const TUserSession&) = delete;
  TUserSession& operator=(const TUserSession&) = delete;

  const std::string& RuntimeDir() const { return FRuntimeDir; }
  // The session's environment for its clients.
  virtual std::vector<std::string> Environment() const = 0;

  // A copy of `path` the test user can run, in RuntimeDir(). A plain copy:
  // it also drops a file capability, which exec refuses in a container.
  std::string UserCopy(const std::string& path) const;
  // Runs `argv` as the test user in the session and waits (at most 20 s);
  // its stdout, or std::runtime_error with its stderr when it fails.
  std::string Run(const std::vector<std::string>& argv) const;
  // Starts `argv` as the test user in the session; `environment` adds or
  // replaces NAME=VALUE settings.
  std::unique_ptr<TUserProcess> Start(const std::vector<std::string>& argv,
                                      const std::vector<std::string>& environment = {}) const;

 protected:
  // Makes the folder, /tmp/PREFIX-XXXXXX.
  explicit TUserSession(const std::string& prefix);
  // HOME, PATH and XDG_RUNTIME_DIR, the part every process of it gets.
  std::vector<std::string> BaseEnvironment() const;

 private:
  std::string FRuntimeDir;
};

// `base` with `changes` (NAME=VALUE) added or put in place of the same name.
std::vector<std::string> Merged(std::vector<std::string> base,
                                const std::vector<std::string>& changes);

struct TSwayOptions {
  // Headless outputs at start, 1280 x 720 each, side by side.
  int Outputs = 1;
  bool XWayland = true;
  // Further lines for sway's configuration.
  std::vector<std::string> Config = {};
};

// Headless sway (pixman rendering, no input devices) running as the test
// user; stopped, with every client it started, when the object goes.
// Throws std::runtime_error, with sway's log, when it does not come up.
class TSway : public TUserSession {
 public:
  explicit TSway(const TSwayOptions& options = {});
  ~TSway() override;

  // sway's own process (to stop and continue it).
  pid_t Pid() const { return FPid; }
  // The Wayland socket's name in RuntimeDir() (WAYLAND_DISPLAY).
  std::string WaylandDisplay() const { return "wayland-1"; }
  // XWayland's display, ":N" (empty without XWayland).
  const std::string& XDisplay() const { return FXDisplay; }
  // The session's environment for its clients: HOME, PATH,
  // XDG_RUNTIME_DIR, WAYLAND_DISPLAY, SWAYSOCK and DISPLAY with XWayland.
  std::vector<std::string> Environment() const override;
  std::string Log() const;

  // swaymsg with the command, e.g. "output HEADLESS-2 position 1920 0".
  std::string Msg(const std::string& command) const;
  // swaymsg -t TYPE -r (get_tree, get_outputs...): the raw JSON.
  std::string Query(const std::string& type) const;
  // The active outputs, in sway's order.
  std::vector<TOutput> Outputs() const;
  // The layout's bounding box over every active output.
  TOutput Layout() const;

  // One output's buffer pixels (grim -o): device pixels, so a scale-2
  // output gives twice its logical size.
  TPicture Shot(const std::string& output) const;
  // Keys through the virtual-keyboard protocol (wtype), e.g. {"a"} or
  // {"-k", "Escape"}. Waits `settle` before the press, so a client that
  // just gained the keyboard has bound it.
  void Type(const std::vector<std::string>& wtypeArgs,
            std::chrono::milliseconds settle = std::chrono::milliseconds(500)) const;

 private:
  std::string FXDisplay;
  std::string FSwaySock;
  pid_t FPid = -1;
};

// Linux input button codes, as wl_pointer sends them.
inline constexpr std::uint32_t ButtonLeft = 0x110;
inline constexpr std::uint32_t ButtonRight = 0x111;
inline constexpr std::uint32_t ButtonMiddle = 0x112;

// A pointer device on sway's seat (zwlr_virtual_pointer_v1), held open
// while the object lives: the seat has a pointer only while one exists.
// Each call returns once sway has taken the request in.
class TVirtualPointer {
 public:
  // On `sway`'s seat, or, with WAYLAND_DISPLAY in `environment`, on a
  // compositor nested in it (then only the relative calls apply).
  explicit TVirtualPointer(const TSway& sway, const std::vector<std::string>& environment = {});
  ~TVirtualPointer();
  TVirtualPointer(const TVirtualPointer&) = delete;
  TVirtualPointer& operator=(const TVirtualPointer&) = delete;

  // To a point in layout coordinates (the layout as it is now).
  void MoveTo(int x, int y);
  void MoveBy(double dx, double dy);
  void Press(std::uint32_t button);
  void Release(std::uint32_t button);
  void Click(std::uint32_t button = ButtonLeft);
  // Vertical wheel steps, positive downwards.
  void Wheel(int steps);

 private:
  void Send(const std::string& line);

  const TSway& FSway;
  pid_t FPid = -1;
  int FToHelper = -1;
  int FFromHelper = -1;
};

}  // namespace swaytest
