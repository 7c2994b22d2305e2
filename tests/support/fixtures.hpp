// Small helpers shared by the test suites.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.hpp"

namespace testing_support {

// A fresh directory under the system's temporary folder, removed with all
// it holds (whatever the modes inside) when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Runs the enclosing scope in another working directory.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string previous_;
};

void write_file(const std::string& path, std::string_view bytes);
std::string read_file(const std::string& path);

// The codes of screen row `row`, columns `from` to `to`.
std::string row_text(const console::Screen& screen, int row, int from = 1,
                     int to = console::kColumns);

// Start-up, the keys and the exit of the whole menu in `directory`, on the
// in-memory screen. The script must end with a key that quits.
struct MenuRun {
  std::string stdout_text;  // what went to standard output
  int bells = 0;
  int hand_overs = 0;
  std::size_t keys_read = 0;
  // Rows changed before each key wait: element k is what was drawn before
  // key k was read (element 0 is the start-up).
  std::vector<std::uint32_t> changed_rows;
};
MenuRun run_menu(const std::string& directory, const std::vector<int>& keys);

}  // namespace testing_support
