// The option defaults, the rule of every option key and the frame-skip prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "options/options.hpp"
#include "picture.hpp"
#include "screen/panels.hpp"
#include "support/fixtures.hpp"
#include "support/scripted_terminal.hpp"

namespace {

using testing_support::ScriptedTerminal;
using Values = std::array<std::int16_t, options::kOptionCount>;

constexpr Values kStartUp{0, 0, 0, 4, 2, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

Values current() {
  Values values;
  std::copy(std::begin(options::opzioni), std::end(options::opzioni), values.begin());
  return values;
}

class OptionSet : public ::testing::Test {
 protected:
  // As at program start: all zero, then the defaults.
  void SetUp() override {
    console::reset();
    std::fill(std::begin(options::opzioni), std::end(options::opzioni), std::int16_t{0});
    options::impostaopzioni();
  }
  void TearDown() override {
    console::attach(nullptr);
    SetUp();
  }
};

TEST_F(OptionSet, DefaultsSetEveryOptionAndLeaveElementZeroAlone) {
  std::fill(std::begin(options::opzioni), std::end(options::opzioni), std::int16_t{9});
  options::impostaopzioni();
  Values expected = kStartUp;
  expected[0] = 9;
  EXPECT_EQ(current(), expected);
}

// Keys pressed one after another, with what the prompt reads; after each
// press the watched options hold the next row of `after`, and every other
// option still holds its start-up value.
struct KeyCase {
  std::string keys;
  std::vector<int> watched;
  std::vector<std::vector<std::int16_t>> after;
  std::vector<int> prompt_codes = {};
};

const KeyCase kKeyCases[] = {
    {"11", {1}, {{1}, {0}}},
    {"22", {2}, {{1}, {0}}},
    {"66", {6}, {{1}, {0}}},
    {"88", {8}, {{1}, {0}}},
    {"99", {9}, {{1}, {0}}},
    {"bb", {12}, {{1}, {0}}},
    {"ff", {16}, {{1}, {0}}},
    {"hh", {18}, {{1}, {0}}},
    {"kk", {21}, {{1}, {0}}},
    {"ll", {22}, {{1}, {0}}},
    {"33333333", {3}, {{5}, {6}, {7}, {0}, {1}, {2}, {3}, {4}}},
    {"55555555555", {5}, {{0}, {10}, {20}, {30}, {40}, {50}, {60}, {70}, {80}, {90}, {100}}},
    {"777777777", {7}, {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {0}}},
    {"eeee", {15}, {{1}, {2}, {3}, {0}}},
    // Switching one of a pair on switches its partner off; off leaves both off.
    {"a00a0", {10, 11}, {{0, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 0}}},
    {"dccdc", {13, 14}, {{0, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 0}}},
    {"jiiji", {19, 20}, {{0, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 0}}},
    // x, Enter, Escape, Up, codes 128-255 and Ctrl+C are no digits.
    {"4", {4}, {{7}}, {'x', 13, 27, 0, 72, 128, 200, 255, 3, '7'}},
    {"4", {4}, {{0}}, {'0'}},
    {"44", {4}, {{9}, {3}}, {'9', 'q', '3'}},
    // An extended key whose second code is a digit counts as that digit.
    {"4", {4}, {{1}}, {0, '1'}},
    {"gGmq@A", {}, {{}, {}, {}, {}, {}, {}}},
};

TEST_F(OptionSet, EveryKeyFollowsItsRule) {
  for (const KeyCase& test : kKeyCases) {
    SetUp();
    ScriptedTerminal terminal(test.prompt_codes);
    console::attach(&terminal);
    Values expected = kStartUp;
    for (std::size_t press = 0; press < test.keys.size(); ++press) {
      options::cambiaopzione(test.keys[press]);
      for (std::size_t n = 0; n < test.watched.size(); ++n)
        expected[static_cast<std::size_t>(test.watched[n])] = test.after[press][n];
      EXPECT_EQ(current(), expected) << "keys \"" << test.keys << "\", press " << press + 1;
    }
    EXPECT_EQ(terminal.keys_read(), test.prompt_codes.size()) << "keys \"" << test.keys << "\"";
  }
}

TEST_F(OptionSet, PromptAsksOnItsRowAndDropsEveryOtherCodeUnseen) {
  screen::stampaopzioni();
  const console::Screen before = console::screen();
  ScriptedTerminal terminal({'x', 7, 0, 80, 200, '5', 'q'});
  console::attach(&terminal);
  options::cambiaopzione('4');

  EXPECT_EQ(options::opzioni[4], 5);
  EXPECT_EQ(options::select, '5');
  EXPECT_EQ(terminal.keys_read(), 6u);  // the q after the digit stays unread
  EXPECT_EQ(terminal.bells(), 0);
  const console::Screen& after = console::screen();
  const console::Rect prompt{2, 14, 23, 14};
  EXPECT_EQ(testing_support::row_text(after, 14, prompt.left, prompt.right),
            "Digita un numero (0-9)");
  for (int column = prompt.left; column <= prompt.right; ++column)
    EXPECT_EQ(after.at(column, 14), (console::Cell{after.at(column, 14).code, 7, 0}));
  EXPECT_EQ(picture::changes(before, after, prompt, picture::Where::outside), "");
}

TEST_F(OptionSet, KeysTypedAtThePromptAreNeverDispatched) {
  testing_support::TempDir directory;
  const auto run = testing_support::run_menu(directory.path(), {'4', 'q', 'r', '3', 'q'});
  EXPECT_EQ(run.keys_read, 5u);
  EXPECT_EQ(run.hand_overs, 0);
  EXPECT_EQ(options::opzioni[4], 3);
  EXPECT_EQ(options::opzioni[3], 4);
}

}  // namespace
