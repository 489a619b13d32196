/*
 * Starts a headless sway under an unprivileged account, waits until its sockets are there, and
 * then drives it through short-lived client programs whose output is read back as text, JSON or
 * pictures. Every program goes through ExecAsUser in a forked child, which drops root and gets an
 * environment built from nothing. The session's private folder holds the configuration, the
 * sockets, the logs and the copied programs, so it has to outlive sway. The virtual pointer is a
 * long-lived helper instead, spoken to over two pipes, one line and one answer at a time.
 */
#include "sway_rig.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace swaytest {

namespace {

using namespace std::chrono_literals;

constexpr const char* TestUserName = "vimb-test";

// Waits for a child's end; kills it after `timeout`.
int WaitOrKill(pid_t pid, std::chrono::milliseconds timeout) {
  int status = 0;
  const bool ended = Await(timeout, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
  if (!ended) {
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this wait may block: it reaps the child and fills in the status
    // that is returned undecoded.
    waitpid(pid, &status, 0);
  }
  return status;
}

// A fresh file name in `dir`.
std::string UniquePath(const std::string& dir, const char* what) {
  // The counter tells apart names made in one process, the pid those of test processes running
  // side by side: "run-4242-1", then "run-4242-2".
  static std::atomic<int> counter{0};
  return dir + "/" + what + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// One line from `fd`, or throws after `timeout`.
std::string ReadLine(int fd, std::chrono::milliseconds timeout, const char* from) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string line;
  for (;;) {
    // Worked out anew for each byte, so that the timeout bounds the whole line and a slow trickle
    // cannot stretch it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd in{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count())) <= 0) {
      throw std::runtime_error(std::string("no answer from ") + from);
    }
    char c = 0;
    // One byte at a time, because nothing is kept between calls: a larger read could swallow the
    // start of the next answer.
    if (read(fd, &c, 1) != 1) {
      throw std::runtime_error(std::string(from) + " has ended");
    }
    if (c == '\n') {
      return line;
    }
    line += c;
  }
}

}  // namespace

[[noreturn]] void ExecAsUser(const std::vector<std::string>& argv,
                             const std::vector<std::string>& environment) {
  const TTestUser& user = TestUser();
  // The order matters: the groups and the gid can only be set while still root, so the uid goes
  // last. A child that cannot change its identity ends with 126 and runs nothing as root.
  if (initgroups(user.Name.c_str(), user.Gid) != 0 || setgid(user.Gid) != 0 ||
      setuid(user.Uid) != 0) {
    _exit(126);
  }
  clearenv();
  for (const std::string& setting : environment) {
    // Split at the first '=', so a value may hold further ones.
    const auto eq = setting.find('=');
    setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  // The search for a bare name such as "sway" uses the PATH set just above, not the one the tests
  // were started with.
  execvp(args[0], args.data());
  // Reached only when exec failed. _exit, not exit: the child must not flush stdio buffers or run
  // exit handlers it copied from the test process.
  _exit(127);
}

TPicture PictureFromPpm(const std::string& ppm, const std::string& what) {
  std::istringstream in(ppm);
  std::string magic;
  int width = 0;
  int height = 0;
  int maximum = 0;
  in >> magic >> width >> height >> maximum;
  // Exactly one whitespace byte ends the header. Skipping more would eat pixels whose value
  // happens to be that of a space or newline.
  in.get();
  if (magic != "P6" || maximum != 255 || width <= 0 || height <= 0) {
    throw std::runtime_error("no PPM picture from " + what);
  }
  const std::size_t start = static_cast<std::size_t>(in.tellg());
  const std::size_t count = static_cast<std::size_t>(width) * height;
  // For "P6\n2 1\n255\n" start is 11 and count 2, so at least 17 bytes are needed; any beyond them
  // are ignored.
  if (ppm.size() < start + count * 3) {
    throw std::runtime_error("a short PPM picture from " + what);
  }
  std::vector<TRgb> pixels(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(ppm.data() + start + i * 3);
    pixels[i] = {p[0], p[1], p[2]};
  }
  return TPicture(width, height, std::move(pixels));
}

const TTestUser& TestUser() {
  // Looked up once per process, also with several threads calling. When the lambda throws, nothing
  // is stored and the next call tries again.
  static const TTestUser user = [] {
    if (getpwnam(TestUserName) == nullptr) {
      // Tests run side by side: one makes the account, the others wait.
      const int lock = open("/tmp/vimb-test-user.lock", O_CREAT | O_RDWR, 0600);
      flock(lock, LOCK_EX);
      // Asked again under the lock: another process may have made the account while this one
      // waited, and a second useradd would fail.
      if (getpwnam(TestUserName) == nullptr) {
        const std::string make = std::string("useradd --system --user-group --no-create-home ") +
                                 "--shell /usr/sbin/nologin " + TestUserName;
        if (std::system(make.c_str()) != 0) {
          throw std::runtime_error("cannot make the test user " + std::string(TestUserName) +
                                   " (useradd; the tests run as root)");
        }
      }
      flock(lock, LOCK_UN);
      close(lock);
    }
    const passwd* entry = getpwnam(TestUserName);
    if (entry == nullptr) {
      throw std::runtime_error("no test user " + std::string(TestUserName));
    }
    return TTestUser{TestUserName, entry->pw_uid, entry->pw_gid};
  }();
  return user;
}

TPicture::TPicture(int width, int height, std::vector<TRgb> pixels)
    : FWidth(width), FHeight(height), FPixels(std::move(pixels)) {}

TUserProcess::TUserProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment,
                           const std::string& logPrefix)
    : TChildProcess([&] { ExecAsUser(argv, environment); }, logPrefix) {}

std::vector<std::string> Merged(std::vector<std::string> base,
                                const std::vector<std::string>& changes) {
  for (const std::string& change : changes) {
    // The '=' stays in the name, so that "DISPLAY=:1" replaces "DISPLAY=:0" but leaves
    // "DISPLAY_X=1" alone. Each change must therefore contain one. Of two changes with the same
    // name the later wins.
    const std::string name = change.substr(0, change.find('=') + 1);
    std::erase_if(base, [&](const std::string& s) { return s.starts_with(name); });
    base.push_back(change);
  }
  return base;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TUserSession::TUserSession(const std::string& prefix) {
  const TTestUser& user = TestUser();
  std::string dir = "/tmp/" + prefix + "-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  FRuntimeDir = dir;
  // mkdtemp made the folder for the calling user, root; without the change of owner sway could not
  // create its sockets in it.
  if (chown(dir.c_str(), user.Uid, user.Gid) != 0 || chmod(dir.c_str(), 0700) != 0) {
    throw std::runtime_error("cannot give " + FRuntimeDir + " to the test user");
  }
}

TUserSession::~TUserSession() {
  // The error code keeps a failed removal from throwing out of a destructor. A derived class's
  // destructor has run by now, so TSway has already stopped its compositor.
  std::error_code ignored;
  std::filesystem::remove_all(FRuntimeDir, ignored);
}

std::vector<std::string> TUserSession::BaseEnvironment() const {
  return {"HOME=" + FRuntimeDir, "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + FRuntimeDir};
}

TSway::TSway(const TSwayOptions& options) : TUserSession("vimb-sway") {
  const std::string displayFile = RuntimeDir() + "/x-display";
  if (options.XWayland) {
    // The X sockets' folder as the system keeps it: wlroots makes it when
    // missing, owned by the user it runs as, and sways of other users (the
    // benchmarks') then start no XWayland ("not owned by root or us").
    const char* sockets = "/tmp/.X11-unix";
    // The result is not looked at, since the folder usually exists. The chmod below is needed even
    // for a new one, because the umask cuts mkdir's mode.
    mkdir(sockets, 01777);
    if (chown(sockets, 0, 0) != 0 || chmod(sockets, 01777) != 0) {
      throw std::runtime_error("cannot give /tmp/.X11-unix to root");
    }
  }
  {
    // The block ends before the fork, which closes the file: sway then finds the configuration
    // complete.
    std::ofstream config(RuntimeDir() + "/config");
    config << "xwayland " << (options.XWayland ? "enable" : "disable") << "\n";
    // The same colour as Background in the header; the two must change together.
    config << "output * bg #FF00FF solid_color\n";
    if (options.XWayland) {
      // Only sway knows which display number XWayland got, so a shell it starts writes it to a
      // file for the wait below.
      config << "exec sh -c 'echo \"$DISPLAY\" > " << displayFile << "'\n";
    }
    for (const std::string& line : options.Config) {
      config << line << "\n";
    }
  }
  FPid = fork();
  if (FPid == 0) {
    setsid();  // its own group: sway and what it starts end together
    dup2(open("/dev/null", O_RDONLY), 0);
    // Opened before the exec, so that Log() can also tell of a program that could not be started.
    const int log = open((RuntimeDir() + "/sway.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, 1);
    dup2(log, 2);
    ExecAsUser({"sway", "-c", RuntimeDir() + "/config"},
               Merged(BaseEnvironment(),
                      {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                       "WLR_HEADLESS_OUTPUTS=" + std::to_string(options.Outputs)}));
  }
  const bool ready = Await(20000ms, [&] {
    if (waitpid(FPid, nullptr, WNOHANG) == FPid) {
      // The child has been reaped, so its pid may be given to another process and must not be
      // signalled.
      FPid = -1;
      throw std::runtime_error("sway ended at start:\n" + Log());
    }
    if (FSwaySock.empty()) {
      for (const auto& entry : std::filesystem::directory_iterator(RuntimeDir())) {
        // The rest of the socket's name differs from run to run, so it is found by its prefix. The
        // folder is private, so no other session's socket turns up.
        if (entry.path().filename().string().starts_with("sway-ipc.")) {
          FSwaySock = entry.path();
        }
      }
    }
    if (options.XWayland && FXDisplay.empty()) {
      std::string display = ReadFile(displayFile);
      // The shell creates the file before echo fills it; the newline shows that the whole display
      // name is there.
      if (display.ends_with('\n')) {
        FXDisplay = display.substr(0, display.size() - 1);
      }
    }
    return !FSwaySock.empty() && std::filesystem::exists(RuntimeDir() + "/" + WaylandDisplay()) &&
           (!options.XWayland || !FXDisplay.empty());
  });
  if (!ready) {
    throw std::runtime_error("sway did not come up in 20 s:\n" + Log());
  }
  // Its IPC answers once the configuration has been read.
  Query("get_version");
}

TSway::~TSway() {
  if (FPid > 0) {
    // setsid made FPid the id of its process group as well, so the negative number reaches sway
    // and the children still in that group.
    kill(-FPid, SIGTERM);
    WaitOrKill(FPid, 5000ms);
    kill(-FPid, SIGKILL);  // whatever it started and left
  }
}

std::vector<std::string> TSway::Environment() const {
  std::vector<std::string> environment = BaseEnvironment();
  environment.push_back("WAYLAND_DISPLAY=" + WaylandDisplay());
  environment.push_back("SWAYSOCK=" + FSwaySock);
  if (!FXDisplay.empty()) {
    environment.push_back("DISPLAY=" + FXDisplay);
  }
  return environment;
}

std::string TSway::Log() const {
  return ReadFile(RuntimeDir() + "/sway.log");
}

std::string TUserSession::UserCopy(const std::string& path) const {
  const std::string copy = FRuntimeDir + "/" + std::filesystem::path(path).filename().string();
  // Copied by the calling process, which can read what the test user may not. Overwriting lets a
  // test copy the same program twice; two programs with the same file name would replace each
  // other.
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  chmod(copy.c_str(), 0755);
  return copy;
}

std::string TUserSession::Run(const std::vector<std::string>& argv) const {
  const std::string prefix = UniquePath(FRuntimeDir, "run");
  TUserProcess process(argv, Environment(), prefix);
  const std::optional<TEnd> end = process.WaitEnd(20000ms);
  // Read while `process` lives, as its log files go with it. After a timeout its destructor also
  // kills the program.
  std::string out = process.Stdout();
  const std::string err = process.Stderr();
  if (!end || !end->Exited || end->Code != 0) {
    throw std::runtime_error(argv.front() + " failed" + (end ? "" : " (no end in 20 s)") + ": " +
                             err);
  }
  return out;
}

std::unique_ptr<TUserProcess> TUserSession::Start(
    const std::vector<std::string>& argv, const std::vector<std::string>& environment) const {
  // Environment() is the derived session's, so under TSway the program gets the sockets too, and
  // the caller's settings take precedence over them.
  return std::make_unique<TUserProcess>(argv, Merged(Environment(), environment),
                                        UniquePath(FRuntimeDir, "program"));
}

std::string TSway::Msg(const std::string& command) const {
  return Run({"swaymsg", command});
}

std::string TSway::Query(const std::string& type) const {
  return Run({"swaymsg", "-t", type, "-r"});
}

std::vector<TOutput> OutputsFromJson(const std::string& json) {
  // Each output's object: its name, whether active, its scale and its
  // "rect" (the logical one; "deco_rect" and the others differ in name).
  const std::regex name(R"re("name": "([^"]+)")re");
  const std::regex active(R"re("active": (true|false))re");
  const std::regex scale(R"re("scale": (-?[0-9.]+))re");
  const std::regex rect(
      R"re("rect": \{\s*"x": (-?\d+),\s*"y": (-?\d+),\s*"width": (\d+),\s*"height": (\d+))re");
  std::vector<TOutput> outputs;
  // An output's fields are looked for from its type marker up to the next marker, so the patterns
  // cannot pick up a value from the output after it.
  std::size_t start = json.find("\"type\": \"output\"");
  while (start != std::string::npos) {
    const std::size_t next = json.find("\"type\": \"output\"", start + 1);
    const std::string object = json.substr(start, next == std::string::npos ? next : next - start);
    std::smatch n, a, s, r;
    if (std::regex_search(object, n, name) && std::regex_search(object, a, active) &&
        std::regex_search(object, r, rect) && a[1] == "true") {
      TOutput output{n[1], std::stoi(r[1]), std::stoi(r[2]), std::stoi(r[3]), std::stoi(r[4])};
      // Without a scale the output keeps the default of 1.
      if (std::regex_search(object, s, scale)) {
        output.Scale = std::stod(s[1]);
      }
      outputs.push_back(output);
    }
    start = next;
  }
  if (outputs.empty()) {
    throw std::runtime_error("sway reports no active output:\n" + json);
  }
  return outputs;
}

std::vector<TOutput> TSway::Outputs() const {
  return OutputsFromJson(Query("get_outputs"));
}

TOutput TSway::Layout() const {
  const std::vector<TOutput> outputs = Outputs();
  // Starts from the first output, not from 0, so that a layout away from the origin is measured
  // rightly. Outputs() never returns an empty list. Two outputs of 1280 x 720 at 0,0 and 1280,0
  // give 0,0 and 2560 x 720.
  int left = outputs.front().X;
  int top = outputs.front().Y;
  int right = left + outputs.front().Width;
  int bottom = top + outputs.front().Height;
  for (const TOutput& o : outputs) {
    left = std::min(left, o.X);
    top = std::min(top, o.Y);
    right = std::max(right, o.X + o.Width);
    bottom = std::max(bottom, o.Y + o.Height);
  }
  return {"layout", left, top, right - left, bottom - top};
}

TPicture TSway::Shot(const std::string& output) const {
  return PictureFromPpm(Run({"grim", "-t", "ppm", "-o", output, "-"}), "grim -o " + output);
}

void TSway::Type(const std::vector<std::string>& wtypeArgs,
                 std::chrono::milliseconds settle) const {
  // wtype works through its arguments in order, so the sleep has to stand before the keys. It
  // counts towards the 20 s that Run allows.
  std::vector<std::string> argv{"wtype", "-s", std::to_string(settle.count())};
  argv.insert(argv.end(), wtypeArgs.begin(), wtypeArgs.end());
  Run(argv);
}

TVirtualPointer::TVirtualPointer(const TSway& sway, const std::vector<std::string>& environment)
    : FSway(sway) {
  const std::string helper = sway.UserCopy(VIMB_VIRTUAL_POINTER_HELPER);
  int toHelper[2];
  int fromHelper[2];
  if (pipe(toHelper) != 0 || pipe(fromHelper) != 0) {
    throw std::runtime_error("pipe failed");
  }
  FPid = fork();
  if (FPid == 0) {
    dup2(toHelper[0], 0);
    dup2(fromHelper[1], 1);
    // Were the child to keep this writing end, its own stdin would never come to an end.
    close(toHelper[1]);
    close(fromHelper[0]);
    ExecAsUser({helper}, Merged(sway.Environment(), environment));
  }
  close(toHelper[0]);
  // With the test's copy closed, reading reports the end once the helper is gone, instead of
  // waiting out the timeout.
  close(fromHelper[1]);
  FToHelper = toHelper[1];
  FFromHelper = fromHelper[0];
  if (ReadLine(FFromHelper, 10000ms, "the virtual pointer") != "ready") {
    throw std::runtime_error("the virtual pointer did not start");
  }
}

TVirtualPointer::~TVirtualPointer() {
  // Closing its stdin is what tells the helper to destroy the device and exit, so it comes before
  // the wait.
  close(FToHelper);
  close(FFromHelper);
  if (FPid > 0) {
    WaitOrKill(FPid, 2000ms);
  }
}

void TVirtualPointer::Send(const std::string& line) {
  const std::string text = line + "\n";
  // One answer is read for each line sent, which keeps the two in step: the "ok" belongs to this
  // request.
  if (write(FToHelper, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      ReadLine(FFromHelper, 5000ms, "the virtual pointer") != "ok") {
    throw std::runtime_error("the virtual pointer did not take '" + line + "'");
  }
}

void TVirtualPointer::MoveTo(int x, int y) {
  const TOutput layout = FSway.Layout();
  // The helper reads unsigned positions within the layout, so the layout's origin is taken off:
  // with the left edge at -1280 and a width of 2560, x = 0 is sent as 1280 of 2560.
  Send("abs " + std::to_string(x - layout.X) + " " + std::to_string(y - layout.Y) + " " +
       std::to_string(layout.Width) + " " + std::to_string(layout.Height));
}

void TVirtualPointer::MoveBy(double dx, double dy) {
  Send("rel " + std::to_string(dx) + " " + std::to_string(dy));
}

void TVirtualPointer::Press(std::uint32_t button) {
  // The code goes out in decimal, ButtonLeft (0x110) as 272.
  Send("button " + std::to_string(button) + " 1");
}

void TVirtualPointer::Release(std::uint32_t button) {
  Send("button " + std::to_string(button) + " 0");
}

void TVirtualPointer::Click(std::uint32_t button) {
  // Press waits for its answer, so the compositor has the press before the release is sent.
  Press(button);
  Release(button);
}

void TVirtualPointer::Wheel(int steps) {
  Send("wheel " + std::to_string(steps));
}

}  // namespace swaytest
