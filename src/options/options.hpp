// Emulator options: the option values with their defaults and key rules,
// their translation into emulator switches, and the launch of the emulator.
#pragma once

#include <cstdint>

namespace options {

inline constexpr int kOptionCount = 23;  // elements 1 to 22 are used

extern std::int16_t opzioni[kOptionCount];
// The last code read by the frame-skip prompt or the report pop-up.
extern char select;

// The longest switch string is 76 characters.
inline constexpr int kOpstringSize = 80;
// "snes9x ", the switches and a full file name.
inline constexpr int kSnesSize = 7 + kOpstringSize + 256;
extern char opstring[kOpstringSize];
extern char snes[kSnesSize];

// Start-up defaults: 3, 4 and 5 at 4, 2 and 100, the rest 0.
void impostaopzioni();
// Apply an option key ('0'-'9', 'a'-'f', 'h'-'l'); '4' prompts for a digit.
void cambiaopzione(char key);
// Build opstring from opzioni.
void attivaopzioni();
// Run snes9x on the selected entry, wait for it, redraw both panels.
void lanciaemulatore();

}  // namespace options
