// The byte the saver sends vimb --idle when input reaches it: one per burst,
// never a wait or a signal however the service's end of the socket stands.
#include "saver/input_report.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The service's end and the saver's (handed to a TInputReport).
struct TSocketPair {
  TSocketPair() {
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    Service = ends[0];
    Saver = ends[1];
  }
  ~TSocketPair() {
    if (Service >= 0) {
      close(Service);
    }
  }
  // What has arrived at the service's end by now.
  std::string Received() const {
    std::string bytes;
    char buffer[64];
    ssize_t got = 0;
    while ((got = recv(Service, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }
  int Service = -1;
  int Saver = -1;
};

TEST(InputReportTest, ABurstIsOneByteAndInputAfterTheIntervalAnother) {
  TSocketPair sockets;
  saver::TInputReport report(sockets.Saver);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 50; ++i) {
    report.Reached();
  }
  const auto burst = std::chrono::steady_clock::now() - start;
  if (burst >= saver::TInputReport::Interval) {
    GTEST_SKIP() << "the burst took longer than the interval";
  }
  EXPECT_EQ(sockets.Received(), "i");
  std::this_thread::sleep_for(saver::TInputReport::Interval + 20ms);
  report.Reached();
  EXPECT_EQ(sockets.Received(), "i");
}

TEST(InputReportTest, AGoneServiceNeitherEndsNorStopsTheSaver) {
  TSocketPair sockets;
  saver::TInputReport report(sockets.Saver);
  close(sockets.Service);
  sockets.Service = -1;
  // Without MSG_NOSIGNAL this process would end by SIGPIPE here.
  report.Reached();
  std::this_thread::sleep_for(saver::TInputReport::Interval + 20ms);
  report.Reached();
}

TEST(InputReportTest, AFullSocketDoesNotHoldTheSaverUp) {
  TSocketPair sockets;
  const int small = 1;
  setsockopt(sockets.Saver, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const std::string block(4096, 'x');
  while (send(sockets.Saver, block.data(), block.size(), MSG_DONTWAIT) > 0) {
  }
  saver::TInputReport report(sockets.Saver);
  report.Reached();  // returns at once (a blocking send would hang here until the timeout)
}

TEST(InputReportTest, TheSocketIsClosedWithTheReport) {
  TSocketPair sockets;
  { saver::TInputReport report(sockets.Saver); }
  pollfd hangUp{sockets.Service, POLLIN, 0};
  ASSERT_EQ(poll(&hangUp, 1, 0), 1);
  char byte = 0;
  EXPECT_EQ(recv(sockets.Service, &byte, 1, MSG_DONTWAIT), 0) << "the saver's end is still open";
}

}  // namespace
