// Running an outside program the way a shell's simple command would, but
// without a shell: found through PATH, given an argument vector, waited for.
#pragma once

namespace process {

// An argument vector over words that the caller keeps alive; it holds
// pointers only, so building one allocates nothing.
class Arguments {
 public:
  static constexpr int kCapacity = 64;

  // False, and nothing added, when the vector is full.
  bool add(char* word);
  // Each word of `text` between spaces, split in place: the spaces become
  // NULs, and runs of spaces make no empty words.
  void add_words(char* text);

  int size() const { return count_; }
  const char* operator[](int index) const { return words_[index]; }
  // NULL-terminated, as exec wants it.
  char* const* argv() const { return words_; }

 private:
  char* words_[kCapacity + 1] = {};
  int count_ = 0;
};

// Run the program named by arguments[0], looked up through PATH, with these
// arguments, and wait until it has ended. The child shares the working
// directory, the environment and the standard streams, and starts with
// default signal handlers and an empty signal mask; meanwhile Ctrl+C and
// Ctrl+\ are the child's alone. False when it could not be started.
bool run_and_wait(const Arguments& arguments);

}  // namespace process
