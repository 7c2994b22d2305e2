/*
 * Checks the switch text that options::attivaopzioni() builds in opstring from the numbers in
 * opzioni. Both are shared globals, so switches_for() first restores the start-up defaults, then
 * applies a case's settings, runs the builder and returns the text as a string of its own. One
 * table mixes settings to check order and paired options, another sets one option at a time. An
 * option at its default adds nothing, and each switch ends in a space.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "options/options.hpp"

namespace {

using Setting = std::pair<int, int>;  // option number, value

struct SwitchCase {
  const char* name;
  std::vector<Setting> settings;  // applied over the start-up defaults, in this order
  std::string expected;
};

void start_up_defaults() {
  // Options are numbered from 1, so element 0 is left alone. Options 3, 4 and 5 get nonzero
  // defaults below, which is why a 0 there produces a switch.
  for (int option = 1; option < options::kOptionCount; ++option) options::opzioni[option] = 0;
  options::opzioni[3] = 4;
  options::opzioni[4] = 2;
  options::opzioni[5] = 100;
}

std::string switches_for(const std::vector<Setting>& settings) {
  start_up_defaults();
  for (const auto& [option, value] : settings)
    options::opzioni[option] = static_cast<std::int16_t>(value);
  options::attivaopzioni();
  return options::opstring;
}

// Of the options 10 and 11, 13 and 14, 19 and 20 only one each is set, and "-h 10" is a character
// longer than "-h 0". Must stay above kCases, which copies it during start-up.
const std::string kLongest =
    "-S -stereo -r 0 -f 0 -h 10 -O -m 1 -scale -i -FL -o -p -ss 1 -L -H -4 -s -j ";

const SwitchCase kCases[] = {
    {"defaults", {}, ""},
    {"sound and stereo", {{1, 1}, {2, 1}}, "-S -stereo "},
    {"cpu cycles 0", {{5, 0}}, "-h 0 "},
    {"switch order follows option numbers", {{13, 1}, {2, 1}, {1, 1}}, "-S -stereo -p "},
    {"pairs: the later member alone", {{11, 1}, {14, 1}, {20, 1}}, "-FL -n -6 "},
    {"values shown as OFF", {{18, 1}, {22, 1}}, "-H -j "},
    {"longest",
     {{1, 1},
      {2, 1},
      {3, 0},
      {4, 0},
      {5, 10},
      {6, 1},
      {7, 1},
      {8, 1},
      {9, 1},
      {11, 1},
      {12, 1},
      {13, 1},
      {15, 1},
      {16, 1},
      {18, 1},
      {19, 1},
      {21, 1},
      {22, 1}},
     kLongest},
    {"the snapshot item is never read", {{17, 1}}, ""},
};

TEST(SwitchString, FollowsTheSwitchTable) {
  for (const SwitchCase& c : kCases) EXPECT_EQ(switches_for(c.settings), c.expected) << c.name;
}

TEST(SwitchString, LongestHas76Characters) {
  EXPECT_EQ(kLongest.size(), 76u);
  // Strictly less, because the 76 characters need a 77th byte for the closing zero.
  EXPECT_LT(kLongest.size(), sizeof options::opstring);
}

// Every value in each option's range, and the text that value alone appends.
struct OptionValues {
  int option;
  std::vector<int> values;
  std::vector<std::string> texts;
};

// The empty text in each row marks the default value. Option 17 has no row because it adds no
// text.
const OptionValues kEveryValue[] = {
    {1, {0, 1}, {"", "-S "}},
    {2, {0, 1}, {"", "-stereo "}},
    {3,
     {0, 1, 2, 3, 4, 5, 6, 7},
     {"-r 0 ", "-r 1 ", "-r 2 ", "-r 3 ", "", "-r 5 ", "-r 6 ", "-r 7 "}},
    {4,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
     {"-f 0 ", "-f 1 ", "", "-f 3 ", "-f 4 ", "-f 5 ", "-f 6 ", "-f 7 ", "-f 8 ", "-f 9 "}},
    {5,
     {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
     {"-h 0 ", "-h 10 ", "-h 20 ", "-h 30 ", "-h 40 ", "-h 50 ", "-h 60 ", "-h 70 ", "-h 80 ",
      "-h 90 ", ""}},
    {6, {0, 1}, {"", "-O "}},
    {7,
     {0, 1, 2, 3, 4, 5, 6, 7, 8},
     {"", "-m 1 ", "-m 2 ", "-m 3 ", "-m 4 ", "-m 5 ", "-m 6 ", "-m 7 ", "-m 8 "}},
    {8, {0, 1}, {"", "-scale "}},
    {9, {0, 1}, {"", "-i "}},
    {10, {0, 1}, {"", "-F "}},
    {11, {0, 1}, {"", "-FL "}},
    {12, {0, 1}, {"", "-o "}},
    {13, {0, 1}, {"", "-p "}},
    {14, {0, 1}, {"", "-n "}},
    {15, {0, 1, 2, 3}, {"", "-ss 1 ", "-ss 2 ", "-ss 3 "}},
    {16, {0, 1}, {"", "-L "}},
    {18, {0, 1}, {"", "-H "}},
    {19, {0, 1}, {"", "-4 "}},
    {20, {0, 1}, {"", "-6 "}},
    {21, {0, 1}, {"", "-s "}},
    {22, {0, 1}, {"", "-j "}},
};

TEST(SwitchString, EachOptionsValues) {
  for (const OptionValues& row : kEveryValue) {
    // The loop indexes both lists with one counter, so unequal lengths must stop the test first.
    ASSERT_EQ(row.values.size(), row.texts.size()) << "option " << row.option;
    for (std::size_t n = 0; n < row.values.size(); ++n)
      EXPECT_EQ(switches_for({{row.option, row.values[n]}}), row.texts[n])
          << "option " << row.option << " = " << row.values[n];
  }
}

TEST(SwitchString, IsBuiltAfresh) {
  // Leaves "-S -m 8 " in opstring, which would show in the next results if the builder only
  // appended.
  switches_for({{1, 1}, {7, 8}});
  EXPECT_EQ(switches_for({}), "");
  EXPECT_EQ(switches_for({{2, 1}}), "-stereo ");
}

}  // namespace
