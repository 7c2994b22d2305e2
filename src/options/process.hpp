// Running an outside program the way a shell's simple command would, but
// without a shell: found through PATH, given an argument vector, waited for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace process {

// The words of `text` between spaces; runs of spaces make no empty words.
std::vector<std::string> split_at_spaces(std::string_view text);

// Run the program named by arguments[0], looked up through PATH, with these
// arguments, and wait until it has ended. The child shares the working
// directory, the environment and the standard streams, and starts with
// default signal handlers and an empty signal mask; meanwhile Ctrl+C and
// Ctrl+\ are the child's alone. False when it could not be started.
bool run_and_wait(const std::vector<std::string>& arguments);

}  // namespace process
