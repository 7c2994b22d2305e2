/*
 * Gives the test suites folders and files to work on and runs the whole menu inside the test
 * process. run_menu() moves into the folder, resets the console, attaches a scripted terminal and
 * captures standard output around menu::run(), then copies the terminal's counts into its result.
 * The working directory, the attached terminal and the capture belong to the whole process, so
 * runs must not overlap.
 */
#include "support/fixtures.hpp"

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/console.hpp"
#include "menu.hpp"
#include "support/scripted_terminal.hpp"

namespace testing_support {

namespace {

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  ::chmod(path, 0700);
  return ::remove(path);
}

int open_up(const char* path, const struct stat* st, int type, struct FTW*) {
  if (type == FTW_D || type == FTW_DNR) ::chmod(path, 0700);
  (void)st;
  return 0;
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/cartmenu-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// The first walk opens directories from the top down. The second goes depth first, because
// remove() takes a directory only when it is empty. Neither follows symbolic links.
TempDir::~TempDir() {
  ::nftw(path_.c_str(), open_up, 16, FTW_PHYS);
  ::nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

InDirectory::InDirectory(const std::string& path) {
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr) throw std::runtime_error("getcwd failed");
  previous_ = here;
  if (::chdir(path.c_str()) != 0) throw std::runtime_error("chdir failed: " + path);
}

// Reports a failure instead of throwing, since an exception leaving a destructor ends the program.
InDirectory::~InDirectory() {
  if (::chdir(previous_.c_str()) != 0) std::perror("chdir back");
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string row_text(const console::Screen& screen, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column)
    text.push_back(static_cast<char>(screen.at(column, row).code));
  return text;
}

MenuRun run_menu(const std::string& directory, const std::vector<int>& keys) {
  InDirectory here(directory);
  console::reset();
  ScriptedTerminal terminal(keys);
  console::attach(&terminal);
  ::testing::internal::CaptureStdout();
  // When the script runs out, read_key() throws through the menu. The capture must end and the
  // terminal be detached before the exception goes on: `terminal` is a local object, and a second
  // capture cannot start while one is active.
  try {
    menu::run();
  } catch (...) {
    ::testing::internal::GetCapturedStdout();
    console::attach(nullptr);
    throw;
  }
  MenuRun result;
  result.stdout_text = ::testing::internal::GetCapturedStdout();
  result.bells = terminal.bells();
  result.hand_overs = terminal.hand_overs();
  result.keys_read = terminal.keys_read();
  result.changed_rows = terminal.changed_rows();
  console::attach(nullptr);
  return result;
}

}  // namespace testing_support
