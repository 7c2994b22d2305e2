// One private directory for the whole fuzzing run, emptied between inputs
// and removed at exit, so nothing is left in the working tree.
#pragma once

#include <string>

namespace fuzzing {

// The directory, created on first use.
const std::string& scratch_dir();
// Removes everything inside it (files, links, FIFOs, directories).
void empty_scratch_dir();
// Open file descriptors, to catch one that a run leaves open.
int open_descriptor_count();

}  // namespace fuzzing
