// Running a program the way a user does: on its own 80x25 pseudo-terminal
// under TERM=xterm-256color, with every byte it sends to the terminal kept
// and timed. Also the plain run of a program with no terminal at all.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

double seconds_between(Clock::time_point from, Clock::time_point to);

// How a child ended: wall time from the fork to its reaping, peak memory.
struct Finished {
  double seconds = 0;
  long peak_rss_kib = 0;
  bool exited_cleanly = false;  // status 0, not killed
};

class PtySession {
 public:
  PtySession(const std::string& program, const std::string& directory);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void send(std::string_view keys);
  // Reads into `output` until `done(output)` holds; false when the time ran
  // out or the program closed the terminal first.
  bool read_until(std::string& output, const std::function<bool(const std::string&)>& done,
                  Milliseconds limit);
  // Everything sent until the output pauses for `quiet`, waiting at most
  // `first` for its start.
  std::string read_until_quiet(Milliseconds first, Milliseconds quiet);
  // Reads to the end of the output and reaps the program; it is killed when
  // it has not ended within `limit`.
  Finished finish(Milliseconds limit, std::string* rest = nullptr);

  Clock::time_point started() const { return started_; }

 private:
  // 1: bytes appended, 0: nothing within `limit`, -1: the terminal closed.
  int read_some(std::string& into, Milliseconds limit);
  Finished reap(bool kill_first);

  pid_t child_ = -1;
  int master_ = -1;
  Clock::time_point started_;
};

// `program` with `arguments` in `directory`, its output thrown away.
Finished run_plain(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& directory);

}  // namespace bench
