#include <cstdarg>
#include <cstdio>

#include "catalogue/catalogue.hpp"
#include "console/console.hpp"
#include "options/options.hpp"

namespace catalogue {

bool listascritta = false;
std::FILE* fw = nullptr;

namespace {

constexpr char kReportName[] = "lista.txt";

// Formats one piece of the report and writes it with every line feed as
// CR LF, the line end the report has on every system.
void scrivi(const char* format, ...) __attribute__((format(printf, 1, 2)));
void scrivi(const char* format, ...) {
  // A 255-byte name, a 22-column title and a size fit with room to spare.
  char text[512];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  constexpr int kRoom = sizeof text - 1;
  const int kept = length < kRoom ? length : kRoom;
  for (int k = 0; k < kept; ++k) {
    if (text[k] == '\n') std::fputc('\r', fw);
    std::fputc(text[k], fw);
  }
}

}  // namespace

void stampafile() {
  listascritta = false;
  fw = std::fopen(kReportName, "wb");
  if (fw == nullptr) {
    console::print("errore in apertura del file %s \n", kReportName);
    return;
  }
  for (g = 0; g < static_cast<std::uint16_t>(i); ++g) {
    const listblk& entry = filetrovati[g];
    scrivi("%12s %22s %li \n", entry.ff_fullname, entry.ff_romname, entry.ff_fsize);
  }
  scrivi("\n Number of ROMS found %4i \n", i);
  scrivi("List written by cartmenu\n");
  // A full disk shows only as a failed write or close.
  listascritta = std::ferror(fw) == 0;
  if (std::fclose(fw) != 0) listascritta = false;
  fw = nullptr;
}

void scrivilista() {
  stampafile();
  console::window(28, 11, 51, 13);
  console::textcolor(15);
  console::textbackground(4);
  console::clrscr();
  console::cprintf(listascritta ? "CREATED FILE LISTA.TXT\r\n\r\n"
                                : "LISTA.TXT NOT CREATED\r\n\r\n");
  console::textcolor(0);
  console::cprintf("PRESS A KEY TO CONTINUE");
  console::gotoxy(23, 1);
  console::textcolor(4);
  options::select = static_cast<char>(console::getch());
}

}  // namespace catalogue
