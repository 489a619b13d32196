#pragma once

#include <chrono>
#include <string>

namespace testprocess {

// The socket pair vimb --idle makes for the saver it starts
// (--input-report-fd): the test keeps one end and hears the saver's bytes on
// it; the other end is inherited by the next program started, and closed
// here once it has started.
class TReportSocket {
 public:
  TReportSocket();
  ~TReportSocket();
  TReportSocket(const TReportSocket&) = delete;
  TReportSocket& operator=(const TReportSocket&) = delete;

  // The descriptor the saver gets, as --input-report-fd's value.
  std::string SaverFd() const { return std::to_string(FSaverEnd); }
  // After the saver has started: only it holds that end now.
  void SaverStarted();

  // The bytes the saver sent within `timeout`: read until one comes, then
  // whatever else is there at once ("" when none came).
  std::string Await(std::chrono::milliseconds timeout);

 private:
  int FTestEnd = -1;
  int FSaverEnd = -1;
};

}  // namespace testprocess
