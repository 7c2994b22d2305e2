// Code page 437: the glyph of every code, and the way back from Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace console {

// The Unicode character drawn for a CP437 code (0x12 is U+2195, 0x7F U+2302;
// 0x00 is drawn as a blank).
char32_t cp437_to_unicode(std::uint8_t code);
// A printable ASCII stand-in for terminals without UTF-8.
char cp437_to_ascii(std::uint8_t code);
// The CP437 code of a Unicode character, or -1 when it has none. ASCII maps
// to itself, control codes included.
int cp437_from_unicode(char32_t character);

// One character of strict UTF-8 at the start of `text` (no overlong forms,
// surrogates or characters past U+10FFFF): its length in bytes is 0 when
// `text` is a valid but unfinished start, and -1 when its first byte begins
// no valid sequence.
struct Utf8Char {
  char32_t character;
  int length;
};
Utf8Char decode_utf8(std::string_view text);

// Converts UTF-8 text (a file name) to CP437 codes: each character becomes
// its CP437 code, or '?' when it has none; each byte that is not part of
// valid UTF-8 becomes '?'. Writes at most `capacity` codes, no NUL, and
// returns how many were written.
std::size_t utf8_to_cp437(std::string_view text, char* out, std::size_t capacity);

}  // namespace console
