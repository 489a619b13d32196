/*
 * Starts an Xvfb child or attaches to a named display, leaving an open Xlib connection either way.
 * The child reports its display number through a pipe, which becomes a name such as ":99". The
 * destructor closes the connection first, then stops the server only if FPid holds a child.
 */
#include "x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace x11test {

TXServer::TXServer(int width, int height) : FWidth(width), FHeight(height) {
  int ends[2];
  if (pipe(ends) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x24";
  FPid = fork();
  if (FPid == 0) {
    close(ends[0]);
    const int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, 0);
    dup2(quiet, 1);
    dup2(quiet, 2);
    const std::string fd = std::to_string(ends[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(), "-wr",
           "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held this write end, the read loop could not see end of file if the child
  // exited without a number.
  close(ends[1]);
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  char c;
  while (read(ends[0], &c, 1) == 1 && c != '\n') {
    number += c;
  }
  close(ends[0]);
  if (number.empty()) {
    throw std::runtime_error("Xvfb did not start");
  }
  FName = ":" + number;
  FDisplay = XOpenDisplay(FName.c_str());
  if (FDisplay == nullptr) {
    throw std::runtime_error("cannot open " + FName);
  }
}

TXServer::TXServer(const std::string& name) : FName(name) {
  FDisplay = XOpenDisplay(FName.c_str());
  if (FDisplay == nullptr) {
    throw std::runtime_error("cannot open the display '" + FName + "'");
  }
  FWidth = DisplayWidth(FDisplay, DefaultScreen(FDisplay));
  FHeight = DisplayHeight(FDisplay, DefaultScreen(FDisplay));
}

TXServer::~TXServer() {
  if (FDisplay != nullptr) {
    XCloseDisplay(FDisplay);
  }
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    // Reaps the child, so no zombie outlives the object.
    waitpid(FPid, nullptr, 0);
  }
}

}  // namespace x11test
