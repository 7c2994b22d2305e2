#include "console/cp437.hpp"

#include <algorithm>
#include <array>

namespace console {

namespace {

// One row per code: the glyph a PC draws, and what an ASCII-only terminal
// shows instead.
struct Glyph {
  char32_t unicode;
  char ascii;
};

constexpr std::array<Glyph, 256> make_glyphs() {
  std::array<Glyph, 256> glyphs{};
  for (int code = 0x20; code < 0x7F; ++code)
    glyphs[code] = {static_cast<char32_t>(code), static_cast<char>(code)};
  constexpr Glyph kControls[32] = {
      {U' ', ' '},      {U'\u263A', 'o'}, {U'\u263B', 'O'}, {U'\u2665', 'v'},  // 00
      {U'\u2666', '*'}, {U'\u2663', '*'}, {U'\u2660', '*'}, {U'\u2022', '*'},  // 04
      {U'\u25D8', '#'}, {U'\u25CB', 'o'}, {U'\u25D9', '#'}, {U'\u2642', 'm'},  // 08
      {U'\u2640', 'f'}, {U'\u266A', 'd'}, {U'\u266B', 'd'}, {U'\u263C', '*'},  // 0C
      {U'\u25BA', '>'}, {U'\u25C4', '<'}, {U'\u2195', '|'}, {U'\u203C', '!'},  // 10
      {U'\u00B6', 'P'}, {U'\u00A7', 'S'}, {U'\u25AC', '-'}, {U'\u21A8', '|'},  // 14
      {U'\u2191', '^'}, {U'\u2193', 'v'}, {U'\u2192', '>'}, {U'\u2190', '<'},  // 18
      {U'\u221F', 'L'}, {U'\u2194', '-'}, {U'\u25B2', '^'}, {U'\u25BC', 'v'},  // 1C
  };
  for (int code = 0; code < 0x20; ++code) glyphs[code] = kControls[code];
  glyphs[0x7F] = {U'\u2302', '^'};
  constexpr Glyph kHigh[128] = {
      {U'\u00C7', 'C'}, {U'\u00FC', 'u'}, {U'\u00E9', 'e'}, {U'\u00E2', 'a'},  // 80
      {U'\u00E4', 'a'}, {U'\u00E0', 'a'}, {U'\u00E5', 'a'}, {U'\u00E7', 'c'},  // 84
      {U'\u00EA', 'e'}, {U'\u00EB', 'e'}, {U'\u00E8', 'e'}, {U'\u00EF', 'i'},  // 88
      {U'\u00EE', 'i'}, {U'\u00EC', 'i'}, {U'\u00C4', 'A'}, {U'\u00C5', 'A'},  // 8C
      {U'\u00C9', 'E'}, {U'\u00E6', 'a'}, {U'\u00C6', 'A'}, {U'\u00F4', 'o'},  // 90
      {U'\u00F6', 'o'}, {U'\u00F2', 'o'}, {U'\u00FB', 'u'}, {U'\u00F9', 'u'},  // 94
      {U'\u00FF', 'y'}, {U'\u00D6', 'O'}, {U'\u00DC', 'U'}, {U'\u00A2', 'c'},  // 98
      {U'\u00A3', 'L'}, {U'\u00A5', 'Y'}, {U'\u20A7', 'P'}, {U'\u0192', 'f'},  // 9C
      {U'\u00E1', 'a'}, {U'\u00ED', 'i'}, {U'\u00F3', 'o'}, {U'\u00FA', 'u'},  // A0
      {U'\u00F1', 'n'}, {U'\u00D1', 'N'}, {U'\u00AA', 'a'}, {U'\u00BA', 'o'},  // A4
      {U'\u00BF', '?'}, {U'\u2310', '-'}, {U'\u00AC', '-'}, {U'\u00BD', '%'},  // A8
      {U'\u00BC', '%'}, {U'\u00A1', '!'}, {U'\u00AB', '<'}, {U'\u00BB', '>'},  // AC
      {U'\u2591', '#'}, {U'\u2592', '#'}, {U'\u2593', '#'}, {U'\u2502', '|'},  // B0
      {U'\u2524', '+'}, {U'\u2561', '+'}, {U'\u2562', '+'}, {U'\u2556', '+'},  // B4
      {U'\u2555', '+'}, {U'\u2563', '+'}, {U'\u2551', '|'}, {U'\u2557', '+'},  // B8
      {U'\u255D', '+'}, {U'\u255C', '+'}, {U'\u255B', '+'}, {U'\u2510', '+'},  // BC
      {U'\u2514', '+'}, {U'\u2534', '+'}, {U'\u252C', '+'}, {U'\u251C', '+'},  // C0
      {U'\u2500', '-'}, {U'\u253C', '+'}, {U'\u255E', '+'}, {U'\u255F', '+'},  // C4
      {U'\u255A', '+'}, {U'\u2554', '+'}, {U'\u2569', '+'}, {U'\u2566', '+'},  // C8
      {U'\u2560', '+'}, {U'\u2550', '='}, {U'\u256C', '+'}, {U'\u2567', '+'},  // CC
      {U'\u2568', '+'}, {U'\u2564', '+'}, {U'\u2565', '+'}, {U'\u2559', '+'},  // D0
      {U'\u2558', '+'}, {U'\u2552', '+'}, {U'\u2553', '+'}, {U'\u256B', '+'},  // D4
      {U'\u256A', '+'}, {U'\u2518', '+'}, {U'\u250C', '+'}, {U'\u2588', '#'},  // D8
      {U'\u2584', '#'}, {U'\u258C', '#'}, {U'\u2590', '#'}, {U'\u2580', '#'},  // DC
      {U'\u03B1', 'a'}, {U'\u00DF', 'B'}, {U'\u0393', 'G'}, {U'\u03C0', 'p'},  // E0
      {U'\u03A3', 'S'}, {U'\u03C3', 's'}, {U'\u00B5', 'u'}, {U'\u03C4', 't'},  // E4
      {U'\u03A6', 'F'}, {U'\u0398', 'T'}, {U'\u03A9', 'O'}, {U'\u03B4', 'd'},  // E8
      {U'\u221E', '8'}, {U'\u03C6', 'f'}, {U'\u03B5', 'e'}, {U'\u2229', 'n'},  // EC
      {U'\u2261', '='}, {U'\u00B1', '+'}, {U'\u2265', '>'}, {U'\u2264', '<'},  // F0
      {U'\u2320', '('}, {U'\u2321', ')'}, {U'\u00F7', '/'}, {U'\u2248', '~'},  // F4
      {U'\u00B0', 'o'}, {U'\u2219', '.'}, {U'\u00B7', '.'}, {U'\u221A', 'v'},  // F8
      {U'\u207F', 'n'}, {U'\u00B2', '2'}, {U'\u25A0', '#'}, {U'\u00A0', ' '},  // FC
  };
  for (int code = 0x80; code < 0x100; ++code) glyphs[code] = kHigh[code - 0x80];
  return glyphs;
}

constexpr std::array<Glyph, 256> kGlyphs = make_glyphs();

// The way back, sorted by character for a binary search: every glyph of the
// table above, plus a few look-alikes that keyboards and file names use.
struct Reverse {
  char32_t unicode;
  std::uint8_t code;
};

constexpr Reverse kLookAlikes[] = {
    {U'\u03B2', 0xE1},  // beta for sharp s
    {U'\u03BC', 0xE6},  // Greek mu for micro sign
    {U'\u2126', 0xEA},  // ohm sign for omega
    {U'\u2205', 0xED},  // empty set for phi
    {U'\u2208', 0xEE},  // element of for epsilon
    {U'\u2211', 0xE4},  // n-ary summation for sigma
};

// 31 control glyphs, 128 high codes, the house and the look-alikes.
constexpr std::size_t kReverseSize = 31 + 128 + 1 + std::size(kLookAlikes);

constexpr std::array<Reverse, kReverseSize> make_reverse() {
  std::array<Reverse, kReverseSize> reverse{};
  std::size_t next = 0;
  // Below 0x20 ASCII maps to itself; the glyphs of those codes are found
  // through the table like any other character.
  for (int code = 1; code < 0x20; ++code)
    reverse[next++] = {kGlyphs[code].unicode, static_cast<std::uint8_t>(code)};
  for (int code = 0x80; code < 0x100; ++code)
    reverse[next++] = {kGlyphs[code].unicode, static_cast<std::uint8_t>(code)};
  reverse[next++] = {kGlyphs[0x7F].unicode, 0x7F};
  for (const Reverse& alike : kLookAlikes) reverse[next++] = alike;
  std::sort(reverse.begin(), reverse.end(),
            [](const Reverse& a, const Reverse& b) { return a.unicode < b.unicode; });
  return reverse;
}

constexpr std::array<Reverse, kReverseSize> kReverse = make_reverse();

// The bytes that may follow each kind of lead byte: the second byte's range
// rules out overlong forms, surrogates and characters past U+10FFFF.
struct Utf8Lead {
  unsigned char first, last;  // lead bytes
  unsigned char second_low, second_high;
  int length;
};

constexpr Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

}  // namespace

Utf8Char decode_utf8(std::string_view text) {
  if (text.empty()) return {0, 0};
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  for (const Utf8Lead& kind : kUtf8Leads) {
    if (lead < kind.first || lead > kind.last) continue;
    char32_t character = lead & (0x7F >> kind.length);
    for (int at = 1; at < kind.length; ++at) {
      if (static_cast<std::size_t>(at) == text.size()) return {0, 0};
      const unsigned char next = byte(static_cast<std::size_t>(at));
      const unsigned char low = at == 1 ? kind.second_low : 0x80;
      const unsigned char high = at == 1 ? kind.second_high : 0xBF;
      if (next < low || next > high) return {0, -1};
      character = (character << 6) | (next & 0x3F);
    }
    return {character, kind.length};
  }
  return {0, -1};
}

char32_t cp437_to_unicode(std::uint8_t code) {
  return kGlyphs[code].unicode;
}

char cp437_to_ascii(std::uint8_t code) {
  return kGlyphs[code].ascii;
}

int cp437_from_unicode(char32_t character) {
  if (character < 0x80) return static_cast<int>(character);
  const auto end = kReverse.end();
  const auto found = std::lower_bound(
      kReverse.begin(), end, character,
      [](const Reverse& entry, char32_t wanted) { return entry.unicode < wanted; });
  return found != end && found->unicode == character ? found->code : -1;
}

std::size_t utf8_to_cp437(std::string_view text, char* out, std::size_t capacity) {
  std::size_t written = 0;
  while (!text.empty() && written < capacity) {
    // A sequence cut short by the end of the text is as invalid as any other.
    const Utf8Char decoded = decode_utf8(text);
    int code = '?';
    if (decoded.length > 0) {
      const int mapped = cp437_from_unicode(decoded.character);
      if (mapped >= 0) code = mapped;
    }
    out[written++] = static_cast<char>(code);
    text.remove_prefix(decoded.length > 0 ? static_cast<std::size_t>(decoded.length) : 1);
  }
  return written;
}

}  // namespace console
