/*
 * Holds the option values and changes them by key. cambiaopzione looks the key up in kKeyRules,
 * and apply carries out that row's rule on the shared opzioni array. impostaopzioni has to run
 * first, or options 3, 4 and 5 would start at 0. The changed value is not drawn here, so the
 * caller redraws the panel.
 */
#include <algorithm>
#include <array>

#include "console/console.hpp"
#include "options/options.hpp"

namespace options {

std::int16_t opzioni[kOptionCount];
char select = 0;

namespace {

enum class Rule : std::uint8_t { toggle, pair, cycle, prompt };

// What one option key does. `partner` is the other option of an exclusive
// pair; `step` and `last` describe a cycle, which wraps from `last` to 0.
struct KeyRule {
  char key;
  std::int8_t option;
  Rule rule;
  std::int8_t partner = 0;
  std::int8_t step = 0;
  std::int16_t last = 0;
};

constexpr std::array<KeyRule, 21> kKeyRules{{
    {'1', 1, Rule::toggle},
    {'2', 2, Rule::toggle},
    {'3', 3, Rule::cycle, 0, 1, 7},
    {'4', 4, Rule::prompt},
    {'5', 5, Rule::cycle, 0, 10, 100},
    {'6', 6, Rule::toggle},
    {'7', 7, Rule::cycle, 0, 1, 8},
    {'8', 8, Rule::toggle},
    {'9', 9, Rule::toggle},
    {'0', 10, Rule::pair, 11},
    {'a', 11, Rule::pair, 10},
    {'b', 12, Rule::toggle},
    {'c', 13, Rule::pair, 14},
    {'d', 14, Rule::pair, 13},
    {'e', 15, Rule::cycle, 0, 1, 3},
    {'f', 16, Rule::toggle},
    {'h', 18, Rule::toggle},
    {'i', 19, Rule::pair, 20},
    {'j', 20, Rule::pair, 19},
    {'k', 21, Rule::toggle},
    {'l', 22, Rule::toggle},
}};

struct Default {
  std::int8_t option;
  std::int16_t value;
};
constexpr std::array<Default, 3> kDefaults{{{3, 4}, {4, 2}, {5, 100}}};

std::int16_t toggled(std::int16_t value) {
  return value == 0 ? 1 : 0;
}

// Frame skip: ask on the panel's empty row and wait for a digit; every other
// code is dropped unseen.
std::int16_t ask_digit() {
  // Row 8 of a window that starts on row 7 is screen row 14, the free line between keys 4 and 5 in
  // the left column.
  console::window(1, 7, 80, 25);
  console::gotoxy(2, 8);
  console::textcolor(7);
  console::textbackground(0);
  console::cprintf("Digita un numero (0-9)");
  do {
    select = static_cast<char>(console::getch());
  } while (select < '0' || select > '9');
  return static_cast<std::int16_t>(select - '0');
}

void apply(const KeyRule& rule) {
  std::int16_t& value = opzioni[rule.option];
  switch (rule.rule) {
    case Rule::toggle:
      value = toggled(value);
      break;
    case Rule::pair:
      // The partner is cleared only when this option is about to turn on. With 10 on, `a` sets 11
      // to 1 and 10 to 0; a second `a` leaves both off.
      if (value == 0) opzioni[rule.partner] = 0;
      value = toggled(value);
      break;
    case Rule::cycle:
      // Option 5 starts at 100, so its first key press gives 0, then 10, 20 and so on up to 100
      // again.
      value = value >= rule.last ? 0 : static_cast<std::int16_t>(value + rule.step);
      break;
    case Rule::prompt:
      value = ask_digit();
      break;
  }
}

}  // namespace

void impostaopzioni() {
  std::fill(opzioni + 1, opzioni + kOptionCount, std::int16_t{0});
  for (const Default& entry : kDefaults) opzioni[entry.option] = entry.value;
}

void cambiaopzione(char key) {
  const auto found = std::find_if(kKeyRules.begin(), kKeyRules.end(),
                                  [key](const KeyRule& rule) { return rule.key == key; });
  // A key without a rule, such as `g`, changes nothing.
  if (found != kKeyRules.end()) apply(*found);
}

}  // namespace options
