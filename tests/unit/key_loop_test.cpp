// The key loop against a scripted keyboard: reading, case folding, the
// extended-key rule, dispatch and the exit sequence.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "menu.hpp"
#include "options/options.hpp"
#include "support/fixtures.hpp"

namespace {

using testing_support::run_menu;
using testing_support::TempDir;

constexpr int kExtended = 0;
constexpr char kFarewell[] = "HAVE A NICE GOOD. \n \nEsecution terminated. \n";

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

TEST(KeyLoop, EndsOnQInEitherCaseOrAltF10AndSaysFarewell) {
  const std::vector<std::vector<int>> scripts = {{'q'}, {'Q'}, {kExtended, 113}, {'x', '1', 'Q'}};
  for (const auto& script : scripts) {
    TempDir dir;
    const auto run = run_menu(dir.path(), script);
    EXPECT_EQ(run.keys_read, script.size());
    EXPECT_EQ(run.stdout_text, kFarewell);
    EXPECT_EQ(menu::keypressed, 'q');
  }
}

TEST(KeyLoop, KeysWithoutARowDoNothingAndRedrawNothing) {
  TempDir dir;
  const std::vector<int> script = {'g', 'G', 'p', 'P', kExtended, 60, 3,         26,      28,  27,
                                   13,  128, 200, 255, kExtended, 75, kExtended, 119 - 2, 'x', 'q'};
  const auto run = run_menu(dir.path(), script);
  EXPECT_EQ(run.keys_read, script.size());
  // Element 0 is the start-up; the last one is the exit sequence.
  for (std::size_t key = 1; key + 1 < run.changed_rows.size(); ++key)
    EXPECT_EQ(run.changed_rows[key], 0u) << "before code " << key;
  const std::int16_t defaults[options::kOptionCount] = {0, 0, 0, 4, 2, 100};
  for (int n = 1; n < options::kOptionCount; ++n)
    EXPECT_EQ(options::opzioni[n], defaults[n]) << "option " << n;
}

TEST(KeyLoop, FoldsOrdinaryKeysButNeverSecondCodes) {
  TempDir dir;
  // Shift+H toggles H-DMA; Up (second code 72, the code of H) does not;
  // Alt+N (second code 49) acts as the key 1.
  run_menu(dir.path(), {'H', kExtended, 72, kExtended, 49, 'q'});
  EXPECT_EQ(options::opzioni[18], 1);
  EXPECT_EQ(options::opzioni[1], 1);
}

TEST(KeyLoop, KeysTypedAtTheDigitPromptAreNotDispatched) {
  TempDir dir;
  const auto run = run_menu(dir.path(), {'4', 'q', '1', 'q'});
  EXPECT_EQ(run.keys_read, 4u);
  EXPECT_EQ(options::opzioni[4], 1);
  EXPECT_EQ(options::opzioni[1], 0);
}

TEST(KeyLoop, TheReportPopUpReadsOneCodeAndLeavesAnExtendedKeysSecondCode) {
  TempDir dir;
  // Up at the pop-up: its 0 closes the pop-up, then 72 arrives as H.
  const auto up = run_menu(dir.path(), {'w', kExtended, 72, 'q'});
  EXPECT_EQ(up.keys_read, 4u);
  EXPECT_TRUE(exists(dir / "lista.txt"));
  EXPECT_EQ(options::opzioni[18], 1);
  // A q at the pop-up only closes it.
  TempDir other;
  const auto quit = run_menu(other.path(), {'W', 'q', 'q'});
  EXPECT_EQ(quit.keys_read, 3u);
}

TEST(KeyLoop, ExtendedKeysActThroughTheirSecondCode) {
  TempDir dir;
  run_menu(dir.path(), {kExtended, 119, 'x', 'q'});  // Ctrl+Home acts as w
  EXPECT_TRUE(exists(dir / "lista.txt"));
}

}  // namespace
