// The ROM catalogue: the table of ROM files found at start-up, the scan that
// fills it, the probe that reads each file's internal title, and the report.
#pragma once

#include <cstdint>

namespace catalogue {

inline constexpr int kCapacity = 1000;
// Longest name a Linux directory entry can have, plus its NUL.
inline constexpr int kFullNameSize = 256;

struct listblk {
  char ff_name[13];                 // the name as shown: at most 12 columns of CP437 codes
  char ff_romname[23];              // the game title, as the probe read it
  long ff_fsize;                    // size in bytes
  char ff_fullname[kFullNameSize];  // the name on disk, to open, launch and report
};

extern listblk filetrovati[kCapacity];
extern std::int16_t i;  // valid entries: 0 <= i <= kCapacity
// Loop counter shared by the list panel, the probe and the report.
extern std::uint16_t g;

// Scan the current directory into filetrovati.
void trovafile();
// Read the internal title of every catalogued file.
void trovanomi();
// Write "lista.txt"; listascritta tells whether it was written whole.
void stampafile();
extern bool listascritta;
// The `w` command: write the report, then show the pop-up and wait for a key.
void scrivilista();

}  // namespace catalogue
