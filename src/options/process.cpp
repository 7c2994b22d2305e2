/*
 * Splits text into an argument vector and runs a program with it, without a shell. run_and_wait
 * prepares the child's signal settings first, so a failure there returns before the caller's own
 * handling has changed. Then it shields the caller, spawns the child and waits; the guard's
 * destructor puts the caller's signals back whether or not the spawn worked.
 */
#include "options/process.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace process {

bool Arguments::add(char* word) {
  // words_ has one slot more than kCapacity, so stopping at 64 words keeps a null pointer at the
  // end for argv().
  if (count_ == kCapacity) return false;
  words_[count_++] = word;
  return true;
}

void Arguments::add_words(char* text) {
  char* at = text;
  while (*at != '\0') {
    while (*at == ' ') ++at;
    // Reached when the text is only spaces or ends in more than one.
    if (*at == '\0') return;
    char* word = at;
    while (*at != ' ' && *at != '\0') ++at;
    // This has to be noted before the NUL overwrites the space: stepping on from the real end of
    // the text would read past it.
    const bool more = *at == ' ';
    *at = '\0';
    if (!add(word)) return;
    if (more) ++at;
  }
}

namespace {

// While a child runs, the keyboard's interrupt and quit signals are meant
// for it; the caller ignores them and blocks SIGCHLD, as system() does.
class ChildInForeground {
 public:
  ChildInForeground() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_interrupt_);
    sigaction(SIGQUIT, &ignore, &saved_quit_);
    sigset_t child_ended;
    sigemptyset(&child_ended);
    sigaddset(&child_ended, SIGCHLD);
    // SIGCHLD is blocked, not ignored: if it were ignored, the system could reap the child itself
    // and waitpid would find none.
    pthread_sigmask(SIG_BLOCK, &child_ended, &saved_mask_);
  }
  ~ChildInForeground() {
    sigaction(SIGINT, &saved_interrupt_, nullptr);
    sigaction(SIGQUIT, &saved_quit_, nullptr);
    pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
  }
  ChildInForeground(const ChildInForeground&) = delete;
  ChildInForeground& operator=(const ChildInForeground&) = delete;

 private:
  struct sigaction saved_interrupt_ {};
  struct sigaction saved_quit_ {};
  sigset_t saved_mask_{};
};

// Spawn attributes for a child with every signal at its default handling
// and nothing blocked.
class CleanSignals {
 public:
  CleanSignals() {
    ready_ = posix_spawnattr_init(&attributes_) == 0;
    if (!ready_) return;
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    // Ignored signals and the signal mask survive exec, so without both settings the child would
    // start deaf to Ctrl+C.
    ready_ =
        posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
        posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
  }
  ~CleanSignals() { posix_spawnattr_destroy(&attributes_); }
  CleanSignals(const CleanSignals&) = delete;
  CleanSignals& operator=(const CleanSignals&) = delete;

  const posix_spawnattr_t* get() const { return ready_ ? &attributes_ : nullptr; }

 private:
  posix_spawnattr_t attributes_{};
  bool ready_ = false;
};

void wait_for(pid_t child) {
  int status = 0;
  // A signal caught during the wait gives EINTR; without the retry the caller would go on while
  // the child still runs.
  while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
}

}  // namespace

bool run_and_wait(const Arguments& arguments) {
  if (arguments.size() == 0) return false;
  const CleanSignals attributes;
  if (attributes.get() == nullptr) return false;
  const ChildInForeground foreground;
  pid_t child = 0;
  if (posix_spawnp(&child, arguments[0], nullptr, attributes.get(), arguments.argv(), environ) != 0)
    return false;
  wait_for(child);
  return true;
}

}  // namespace process
