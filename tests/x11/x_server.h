#pragma once

#include <X11/Xlib.h>

#include <string>

#include <sys/types.h>

namespace x11test {

// A private Xvfb for one test, on the first free display number (Xvfb
// -displayfd picks it), with a white root: anything drawn outside the window
// a test hands the program shows at once. Ends with the test.
class TXServer {
 public:
  TXServer(int width, int height);
  // A display someone else runs (its size read from it); left running.
  explicit TXServer(const std::string& name);
  ~TXServer();
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;

  const std::string& Name() const { return FName; }
  Display* Dpy() const { return FDisplay; }
  Window Root() const { return DefaultRootWindow(FDisplay); }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

 private:
  pid_t FPid = -1;
  std::string FName;
  Display* FDisplay = nullptr;
  int FWidth;
  int FHeight;
};

}  // namespace x11test
