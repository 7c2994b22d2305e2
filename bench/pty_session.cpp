/*
 * Starts a child process on a pseudo-terminal or on /dev/null and measures it from just before the
 * fork to its reaping. The reads of a PtySession all go through read_some, which reports data, a
 * time-out or the closing of the terminal. A session ends in finish or in the destructor; both use
 * reap, which collects the child with wait4 and then forgets its pid, so that it is reaped once.
 * run_plain shares the exec and reaping helpers but needs no session.
 */
#include "pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace bench {

namespace {

[[noreturn]] void exec_in(const std::string& directory, const std::string& program,
                          const std::vector<std::string>& arguments) {
  // _exit leaves out the exit handlers and stdio buffers copied from the parent, which exit()
  // would run and flush a second time.
  if (::chdir(directory.c_str()) != 0) ::_exit(126);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

Finished reaped(pid_t child, Clock::time_point started) {
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  Finished finished;
  finished.seconds = seconds_between(started, Clock::now());
  finished.peak_rss_kib = usage.ru_maxrss;
  finished.exited_cleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return finished;
}

int milliseconds_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
  // Never negative, because poll takes a negative timeout as no limit.
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

double seconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

PtySession::PtySession(const std::string& program, const std::string& directory) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  started_ = Clock::now();
  child_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    // LC_ALL would override LANG, and LINES and COLUMNS would override the 80x25 window size in
    // ncurses.
    for (const char* name : {"LC_ALL", "LINES", "COLUMNS"}) ::unsetenv(name);
    exec_in(directory, program, {});
  }
}

PtySession::~PtySession() {
  if (child_ > 0) reap(true);
  if (master_ >= 0) ::close(master_);
}

void PtySession::send(std::string_view keys) {
  // write may take only part of the keys, so the rest is sent in the next turn.
  while (!keys.empty()) {
    const ssize_t written = ::write(master_, keys.data(), keys.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::runtime_error("cannot type into the terminal");
    keys.remove_prefix(static_cast<std::size_t>(written));
  }
}

int PtySession::read_some(std::string& into, Milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    pollfd ready{master_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, milliseconds_left(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) return 0;
    char bytes[65536];
    const ssize_t got = ::read(master_, bytes, sizeof bytes);
    if (got > 0) {
      into.append(bytes, static_cast<std::size_t>(got));
      return 1;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return -1;  // EIO: every holder of the terminal's other side has gone
  }
}

bool PtySession::read_until(std::string& output,
                            const std::function<bool(const std::string&)>& done,
                            Milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (!done(output)) {
    if (Clock::now() >= deadline) return false;
    if (read_some(output, Milliseconds(milliseconds_left(deadline))) < 0) return done(output);
  }
  return true;
}

std::string PtySession::read_until_quiet(Milliseconds first, Milliseconds quiet) {
  std::string output;
  if (read_some(output, first) <= 0) return output;
  // Each chunk starts the pause anew, so steady output has no overall limit.
  while (read_some(output, quiet) > 0) {
  }
  return output;
}

Finished PtySession::finish(Milliseconds limit, std::string* rest) {
  const Clock::time_point deadline = Clock::now() + limit;
  std::string output;
  bool closed = false;
  // Output is read while waiting, as a child blocked on a full terminal buffer could not go on to
  // exit.
  while (!closed && Clock::now() < deadline)
    closed = read_some(output, Milliseconds(milliseconds_left(deadline))) < 0;
  if (rest != nullptr) *rest = output;
  return reap(!closed);
}

Finished PtySession::reap(bool kill_first) {
  // Until wait4 has run the pid cannot be reused, so the signal reaches no other process even if
  // the child has already ended.
  if (kill_first) ::kill(child_, SIGKILL);
  Finished finished = reaped(child_, started_);
  if (kill_first) finished.exited_cleanly = false;
  // Tells the destructor that nothing is left to reap.
  child_ = -1;
  return finished;
}

Finished run_plain(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& directory) {
  const Clock::time_point started = Clock::now();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int nothing = ::open("/dev/null", O_RDWR);
    // Standard input comes from /dev/null too, so a program that reads it gets end of file at
    // once.
    for (int stream : {0, 1, 2}) ::dup2(nothing, stream);
    exec_in(directory, program, arguments);
  }
  return reaped(child, started);
}

}  // namespace bench
