// The CP437 table: the glyph of each code, the way back, and UTF-8 names.
#include "console/cp437.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using console::cp437_from_unicode;
using console::cp437_to_ascii;
using console::cp437_to_unicode;

// The samples take codes below 0x20 that draw as pictures, ASCII, 0x7F, and both ends of the upper
// half, 0x80 and 0xFF. Code 0 must draw as a plain space.
TEST(Cp437, DrawsTheGlyphsOfThePc) {
  const struct {
    std::uint8_t code;
    char32_t glyph;
  } kGlyphs[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0D, U'\u266A'}, {0x12, U'\u2195'},
      {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x41, U'A'},      {0x7E, U'~'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'},
      {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'},
      {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& row : kGlyphs) {
    // The cast makes the trace print a number; a uint8_t would print as a raw character.
    SCOPED_TRACE(static_cast<int>(row.code));
    EXPECT_EQ(cp437_to_unicode(row.code), row.glyph);
  }
}

// Every glyph leads back to its own code, so no two codes share one.
TEST(Cp437, EveryGlyphLeadsBackToItsCode) {
  // Code 0 is left out because it draws a space just as 0x20 does, and a space can lead back to
  // one code only.
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(cp437_from_unicode(cp437_to_unicode(static_cast<std::uint8_t>(code))), code);
  }
}

TEST(Cp437, MapsAsciiToItselfAndRejectsWhatItLacks) {
  // Two characters lead to 13: the carriage return itself and U+266A, the glyph drawn for that
  // code.
  EXPECT_EQ(cp437_from_unicode(U'\r'), 13);
  EXPECT_EQ(cp437_from_unicode(U'a'), 'a');
  EXPECT_EQ(cp437_from_unicode(U'\u03B2'), 0xE1);  // beta stands for sharp s
  EXPECT_EQ(cp437_from_unicode(U'\u20AC'), -1);    // euro
  EXPECT_EQ(cp437_from_unicode(U'\u00C0'), -1);    // A grave
  EXPECT_EQ(cp437_from_unicode(U'\U0001F600'), -1);
  EXPECT_EQ(cp437_from_unicode(U'\uFFFF'), -1);
}

// An ASCII-only terminal must never be sent a control byte or a byte past '~'.
TEST(Cp437, AsciiStandInsArePrintable) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char stand_in = cp437_to_ascii(static_cast<std::uint8_t>(code));
    // Where char is signed, a byte past 0x7F is negative and fails here; where it is unsigned, the
    // upper bound catches it.
    EXPECT_GE(stand_in, 0x20);
    EXPECT_LE(stand_in, 0x7E);
  }
  EXPECT_EQ(cp437_to_ascii('A'), 'A');
  EXPECT_EQ(cp437_to_ascii(0x82), 'e');
}

// The buffer starts full of 0x01 and is cut to the returned count, so a count larger than what was
// written leaves 0x01 bytes that break the comparison.
std::string to_cp437(std::string_view text, std::size_t capacity = 64) {
  std::string out(capacity, '\x01');
  out.resize(console::utf8_to_cp437(text, out.data(), capacity));
  return out;
}

TEST(Cp437, ConvertsUtf8NamesWithAQuestionMarkForEachBadByte) {
  // A well-formed character without a code gives one question mark for its three bytes, as the
  // euro does, while the three bytes of a surrogate give three. The euro's literal is split before
  // the b because b is a hex digit and would join the escape.
  const struct {
    const char* label;
    std::string_view utf8;
    std::string_view cp437;
  } kNames[] = {
      {"ASCII", "Game.smc", "Game.smc"},
      {"accents", "Caf\xc3\xa9 \xc3\x87", "Caf\x82 \x80"},
      {"box drawing", "\xe2\x95\x94\xe2\x95\x90", "\xc9\xcd"},
      {"no code",
       "a\xe2\x82\xac"
       "b",
       "a?b"},
      {"Latin-1 byte", "caf\xe9", "caf?"},
      {"stray continuation", "\x80\x80x", "??x"},
      {"overlong form", "\xc0\xaf", "??"},
      {"surrogate", "\xed\xa0\x80", "???"},
      {"cut at the end", "ab\xe2\x96", "ab??"},
      {"cut by ASCII", "\xe2\x96x", "??x"},
      {"control bytes kept as codes", "\x1b[A\x07", "\x1b[A\x07"},
  };
  for (const auto& name : kNames) {
    SCOPED_TRACE(name.label);
    EXPECT_EQ(to_cp437(name.utf8), name.cp437);
  }
}

TEST(Cp437, ConversionStopsAtTheCapacity) {
  // The capacity counts output codes, not input bytes: the six bytes hold three accents, of which
  // two fit.
  EXPECT_EQ(to_cp437("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\x82\x82");
  EXPECT_EQ(to_cp437("abc", 0), "");
}

}  // namespace
