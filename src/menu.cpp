/*
 * Reads keys one at a time, folds capitals and sends each code through a 256-entry table to the
 * option, list, launch or report code. run() sets the options and fills the catalogue before the
 * first drawing, because both panels are drawn from that state. Ordinary keys and the second codes
 * of extended keys share the table.
 */
#include "menu.hpp"

#include <array>
#include <cstdio>

#include "catalogue/catalogue.hpp"
#include "console/console.hpp"
#include "options/options.hpp"
#include "screen/panels.hpp"

namespace menu {

char keypressed = 0;
std::int16_t lowpress = 0;

namespace {

constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kDown = 80;

enum class Action : std::uint8_t { none, option, up, down, run, write };

// What each code does; the table is looked up by the code alone, whether it
// came as an ordinary key or as an extended key's second code.
constexpr std::array<Action, 256> make_table() {
  std::array<Action, 256> table{};
  for (char key : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a',
                   'b', 'c', 'd', 'e', 'f', 'h', 'i', 'j', 'k', 'l'})
    table[static_cast<std::uint8_t>(key)] = Action::option;
  // 72 and 80 are also the codes of `H` and `P`; run() folds typed capitals to 104 and 112 first,
  // so they do not scroll the list.
  table[kUp] = Action::up;
  table[kDown] = Action::down;
  table['r'] = Action::run;
  table['w'] = Action::write;
  return table;
}

constexpr std::array<Action, 256> kTable = make_table();

void farewell() {
  console::window(1, 1, 80, 25);
  console::textcolor(7);
  console::textbackground(0);
  console::clrscr();
  console::release();
  std::fputs("HAVE A NICE GOOD. \n \n", stdout);
  std::fputs("Esecution terminated. \n", stdout);
  std::fflush(stdout);
}

}  // namespace

void dispatch(std::uint8_t code) {
  switch (kTable[code]) {
    case Action::none:
      break;
    case Action::option:
      options::cambiaopzione(static_cast<char>(code));
      screen::stampaopzioni();
      break;
    case Action::up:
      screen::scorrisu();
      break;
    case Action::down:
      screen::scorrigiu();
      break;
    case Action::run:
      options::lanciaemulatore();
      break;
    case Action::write:
      catalogue::scrivilista();
      screen::stampaopzioni();
      screen::stampa7file(screen::inizio);
      break;
  }
}

void run() {
  keypressed = 0;
  lowpress = 0;
  console::textbackground(0);
  console::clrscr();
  options::impostaopzioni();
  catalogue::i = 0;
  screen::inizio = 0;
  catalogue::trovafile();
  catalogue::trovanomi();
  screen::stampaopzioni();
  screen::stampa7file(screen::inizio);

  while (keypressed != 'q') {
    lowpress = 100;
    int code = console::getch();
    if (code == 0) {
      code = console::getch();
      lowpress = 0;
    }
    // An extended code must not be folded: Up is 72, and 72 + 32 = 104 would be option `h`.
    if (lowpress != 0 && code >= 'A' && code <= 'Z') code += 'a' - 'A';
    keypressed = static_cast<char>(code);
    // `q` is dispatched too, but its entry is `none`, so nothing happens before the loop ends.
    dispatch(static_cast<std::uint8_t>(keypressed));
  }
  farewell();
}

}  // namespace menu
