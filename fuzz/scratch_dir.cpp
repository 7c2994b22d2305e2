/*
 * Keeps one temporary directory per process: the first request creates it and registers its
 * removal at exit. Emptying walks the tree depth first through directory descriptors, and the exit
 * handler reuses that walk before its rmdir. Descriptor counting is separate and reads
 * /proc/self/fd.
 */
#include "scratch_dir.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "check.hpp"

namespace fuzzing {

namespace {

void empty_directory(int directory) {
  // closedir also closes the stream's descriptor, so it gets a duplicate and `directory` stays
  // open for unlinkat and the caller.
  DIR* stream = ::fdopendir(::dup(directory));
  FUZZ_REQUIRE(stream != nullptr);
  while (const dirent* entry = ::readdir(stream)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Removes a link itself, not its target; a directory fails here and is emptied below first.
    if (::unlinkat(directory, name.c_str(), 0) == 0) continue;
    const int inner = ::openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    FUZZ_REQUIRE(inner >= 0);
    empty_directory(inner);
    ::close(inner);
    FUZZ_REQUIRE(::unlinkat(directory, name.c_str(), AT_REMOVEDIR) == 0);
  }
  ::closedir(stream);
}

void remove_scratch_dir() {
  empty_scratch_dir();
  ::rmdir(scratch_dir().c_str());
}

}  // namespace

const std::string& scratch_dir() {
  // Never destroyed: the exit handler below still needs it.
  static const std::string& path = *[] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/cartmenu-fuzz-XXXXXX";
    FUZZ_REQUIRE(::mkdtemp(pattern.data()) != nullptr);
    std::atexit(remove_scratch_dir);
    return new std::string(pattern);
  }();
  return path;
}

void empty_scratch_dir() {
  const int directory = ::open(scratch_dir().c_str(), O_RDONLY | O_DIRECTORY);
  FUZZ_REQUIRE(directory >= 0);
  empty_directory(directory);
  ::close(directory);
}

int open_descriptor_count() {
  DIR* stream = ::opendir("/proc/self/fd");
  FUZZ_REQUIRE(stream != nullptr);
  int count = 0;
  while (::readdir(stream) != nullptr) ++count;
  ::closedir(stream);
  // Includes ".", ".." and the stream's own descriptor: with 0, 1 and 2 open it gives 6, so only
  // differences between calls matter.
  return count;
}

}  // namespace fuzzing
