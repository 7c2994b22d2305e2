// The key decoder as a table: terminal bytes in, the codes getch() returns out.
#include "console/keys.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using console::Key;
using console::KeyDecoder;

// A step of input: bytes as one read, or kQuiet when no byte comes within
// the escape delay.
const std::string kQuiet;

// A sequence taught to the decoder before any input, with the code to expect after the 0. For
// example, Esc [ Z with 15 must come out as 0, 15.
struct Terminfo {
  std::string bytes;
  std::uint8_t second_code;
};

// One row of the table, run by check_cases on a decoder of its own. Empty codes mean that the
// input must give no key at all.
struct KeyCase {
  std::string label;
  // An empty string is the mark for the delay, so a NUL byte has to be written as std::string(1,
  // '\0'): the literal "\0" would make an empty string and turn into a timeout.
  std::vector<std::string> steps;
  // Every code getch() would return, extended keys as 0 and the second code.
  std::vector<int> codes;
  // Handed to the decoder's constructor. With false, a byte with the high bit set is a key with
  // Meta, so 0x8D gives 13; with true it belongs to a UTF-8 character.
  bool utf8 = true;
  std::vector<Terminfo> terminfo = {};
};

// Serves both for Alt sent as an Esc prefix and in front of whole sequences: esc(csi("21~"))
// starts with two Esc bytes and stands for Alt+F10.
std::string esc(const std::string& rest) {
  return "\x1b" + rest;
}
// The Linux console's function keys have a second bracket, so csi("[A") is Esc [ [ A, which is F1,
// while csi("A") is Up.
std::string csi(const std::string& rest) {
  return "\x1b[" + rest;
}
std::string ss3(const std::string& rest) {
  return "\x1bO" + rest;
}

// The second codes of Alt with the letters and digits on a PC.
struct AltCode {
  // Letters are stored in upper case; key_cases adds the lower-case form with the same code.
  char key;
  int second_code;
};
// The codes follow the rows of the keyboard, not the alphabet: Q to P run from 16 to 25, and the
// digits from 120 with 0 last. Alt+N is 49, which is also the character 1, so the leading 0 is
// what tells them apart.
constexpr AltCode kAltCodes[] = {
    {'Q', 16},  {'W', 17},  {'E', 18},  {'R', 19},  {'T', 20},  {'Y', 21},  {'U', 22},  {'I', 23},
    {'O', 24},  {'P', 25},  {'A', 30},  {'S', 31},  {'D', 32},  {'F', 33},  {'G', 34},  {'H', 35},
    {'J', 36},  {'K', 37},  {'L', 38},  {'Z', 44},  {'X', 45},  {'C', 46},  {'V', 47},  {'B', 48},
    {'N', 49},  {'M', 50},  {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125},
    {'7', 126}, {'8', 127}, {'9', 128}, {'0', 129},
};

// Builds the rows in two parts: those written by hand, then loops for Ctrl with letters, Alt with
// letters and digits, and printable ASCII. Where a modified key has no code of its own, the row
// expects the plain key, so Ctrl+Up gives the codes of Up. Input that means nothing is mostly
// followed by an x, which must arrive alone as 120 and so shows that the decoder dropped neither
// too little nor too much.
std::vector<KeyCase> key_cases() {
  // In the xterm forms the number after the semicolon is 1 plus a sum of Shift 1, Alt 2, Ctrl 4
  // and Meta 8. So 21;9 is F10 with Meta, which counts as Alt and gives 113, while 1;7 is Ctrl
  // with Alt, which has no code for F1 and falls back to 59. The largest sum is 15, so 17 is out
  // of range. The huge number 4294967300 is 2^32 + 4: held in 32 bits it would wrap to 4, the
  // number of End.
  std::vector<KeyCase> cases = {
      // Ordinary keys.
      {"Enter", {"\r"}, {13}},
      {"Tab", {"\t"}, {9}},
      {"Backspace as 8", {"\b"}, {8}},
      {"Backspace as 127", {"\x7f"}, {8}},
      {"Ctrl+Space gives nothing", {std::string(1, '\0')}, {}},
      {"lone Esc after the delay", {"\x1b", kQuiet}, {27}},
      {"two lone Escs", {"\x1b", kQuiet, "\x1b", kQuiet}, {27, 27}},
      {"Esc Esc is Alt+Esc", {"\x1b\x1b", kQuiet}, {27}},
      {"several keys in one read", {"ab\r"}, {97, 98, 13}},
      {"a read of fast typing",
       {"12345678" + csi("B") + "w " + csi("A") + "q"},
       {'1', '2', '3', '4', '5', '6', '7', '8', 0, 80, 'w', ' ', 0, 72, 'q'}},

      // Cursor keys: CSI, SS3, VT220 tilde and the Linux console.
      {"Up CSI", {csi("A")}, {0, 72}},
      {"Down CSI", {csi("B")}, {0, 80}},
      {"Right CSI", {csi("C")}, {0, 77}},
      {"Left CSI", {csi("D")}, {0, 75}},
      {"Home CSI", {csi("H")}, {0, 71}},
      {"End CSI", {csi("F")}, {0, 79}},
      {"Up SS3", {ss3("A")}, {0, 72}},
      {"Down SS3", {ss3("B")}, {0, 80}},
      {"Right SS3", {ss3("C")}, {0, 77}},
      {"Left SS3", {ss3("D")}, {0, 75}},
      {"Home SS3", {ss3("H")}, {0, 71}},
      {"End SS3", {ss3("F")}, {0, 79}},
      {"Home tilde 1", {csi("1~")}, {0, 71}},
      {"Insert tilde", {csi("2~")}, {0, 82}},
      {"Delete tilde", {csi("3~")}, {0, 83}},
      {"End tilde 4", {csi("4~")}, {0, 79}},
      {"PgUp tilde", {csi("5~")}, {0, 73}},
      {"PgDn tilde", {csi("6~")}, {0, 81}},
      {"Home tilde 7", {csi("7~")}, {0, 71}},
      {"End tilde 8", {csi("8~")}, {0, 79}},
      {"Up with parameter 1", {csi("1;1A")}, {0, 72}},

      // Function keys.
      {"F1 SS3", {ss3("P")}, {0, 59}},
      {"F2 SS3", {ss3("Q")}, {0, 60}},
      {"F3 SS3", {ss3("R")}, {0, 61}},
      {"F4 SS3", {ss3("S")}, {0, 62}},
      {"F1 tilde", {csi("11~")}, {0, 59}},
      {"F2 tilde", {csi("12~")}, {0, 60}},
      {"F3 tilde", {csi("13~")}, {0, 61}},
      {"F4 tilde", {csi("14~")}, {0, 62}},
      {"F5", {csi("15~")}, {0, 63}},
      {"F6", {csi("17~")}, {0, 64}},
      {"F7", {csi("18~")}, {0, 65}},
      {"F8", {csi("19~")}, {0, 66}},
      {"F9", {csi("20~")}, {0, 67}},
      {"F10", {csi("21~")}, {0, 68}},
      {"F11", {csi("23~")}, {0, 133}},
      {"F12", {csi("24~")}, {0, 134}},
      {"F1 Linux console", {csi("[A")}, {0, 59}},
      {"F2 Linux console", {csi("[B")}, {0, 60}},
      {"F3 Linux console", {csi("[C")}, {0, 61}},
      {"F4 Linux console", {csi("[D")}, {0, 62}},
      {"F5 Linux console", {csi("[E")}, {0, 63}},

      // Shift, Ctrl and Alt with the function keys, xterm forms.
      {"Shift+F1", {csi("1;2P")}, {0, 84}},
      {"Shift+F2", {csi("1;2Q")}, {0, 85}},
      {"Shift+F3", {csi("1;2R")}, {0, 86}},
      {"Shift+F4", {csi("1;2S")}, {0, 87}},
      {"Shift+F5", {csi("15;2~")}, {0, 88}},
      {"Shift+F6", {csi("17;2~")}, {0, 89}},
      {"Shift+F7", {csi("18;2~")}, {0, 90}},
      {"Shift+F8", {csi("19;2~")}, {0, 91}},
      {"Shift+F9", {csi("20;2~")}, {0, 92}},
      {"Shift+F10", {csi("21;2~")}, {0, 93}},
      {"Ctrl+F1", {csi("1;5P")}, {0, 94}},
      {"Ctrl+F2", {csi("1;5Q")}, {0, 95}},
      {"Ctrl+F3", {csi("1;5R")}, {0, 96}},
      {"Ctrl+F4", {csi("1;5S")}, {0, 97}},
      {"Ctrl+F5", {csi("15;5~")}, {0, 98}},
      {"Ctrl+F6", {csi("17;5~")}, {0, 99}},
      {"Ctrl+F7", {csi("18;5~")}, {0, 100}},
      {"Ctrl+F8", {csi("19;5~")}, {0, 101}},
      {"Ctrl+F9", {csi("20;5~")}, {0, 102}},
      {"Ctrl+F10", {csi("21;5~")}, {0, 103}},
      {"Alt+F1", {csi("1;3P")}, {0, 104}},
      {"Alt+F2", {csi("1;3Q")}, {0, 105}},
      {"Alt+F3", {csi("1;3R")}, {0, 106}},
      {"Alt+F4", {csi("1;3S")}, {0, 107}},
      {"Alt+F5", {csi("15;3~")}, {0, 108}},
      {"Alt+F6", {csi("17;3~")}, {0, 109}},
      {"Alt+F7", {csi("18;3~")}, {0, 110}},
      {"Alt+F8", {csi("19;3~")}, {0, 111}},
      {"Alt+F9", {csi("20;3~")}, {0, 112}},
      {"Alt+F10", {csi("21;3~")}, {0, 113}},
      {"Meta counts as Alt", {csi("21;9~")}, {0, 113}},
      {"Shift+F1 old SS3 form", {ss3("2P")}, {0, 84}},
      {"Ctrl+F1 old SS3 form", {ss3("5P")}, {0, 94}},
      {"Alt+F10 by Esc prefix", {esc(csi("21~"))}, {0, 113}},
      {"Alt+F1 by Esc prefix", {esc(ss3("P"))}, {0, 104}},
      {"Alt+F1 Linux console", {esc(csi("[A"))}, {0, 104}},
      {"Ctrl+F1 rxvt", {csi("11^")}, {0, 94}},
      {"Ctrl+Alt+F1 has no code: F1", {csi("1;7P")}, {0, 59}},
      {"Shift+F11 has no code: F11", {csi("23;2~")}, {0, 133}},

      // Ctrl with the cursor keys.
      {"Ctrl+Left", {csi("1;5D")}, {0, 115}},
      {"Ctrl+Right", {csi("1;5C")}, {0, 116}},
      {"Ctrl+End", {csi("1;5F")}, {0, 117}},
      {"Ctrl+PgDn", {csi("6;5~")}, {0, 118}},
      {"Ctrl+Home", {csi("1;5H")}, {0, 119}},
      {"Ctrl+PgUp", {csi("5;5~")}, {0, 132}},
      {"Ctrl+Left rxvt", {ss3("d")}, {0, 115}},
      {"Ctrl+Right rxvt", {ss3("c")}, {0, 116}},
      {"Ctrl+Home rxvt", {csi("7^")}, {0, 119}},
      {"Ctrl+End rxvt", {csi("8^")}, {0, 117}},
      {"Ctrl+PgUp rxvt", {csi("5^")}, {0, 132}},
      {"Ctrl+PgDn rxvt", {csi("6^")}, {0, 118}},
      {"Ctrl+Up has no code: Up", {csi("1;5A")}, {0, 72}},
      {"Shift+Up: Up", {csi("1;2A")}, {0, 72}},
      {"Shift+Up rxvt: Up", {csi("a")}, {0, 72}},
      {"Shift+Insert rxvt: Insert", {csi("2$")}, {0, 82}},
      {"Ctrl+Delete has no code: Delete", {csi("3;5~")}, {0, 83}},
      {"Alt+Up by Esc prefix: Up", {esc(csi("A"))}, {0, 72}},

      // Alt with keys that have no Alt code of their own; the letters and
      // digits are the generated rows below.
      {"Alt+Enter: Enter", {esc("\r")}, {13}},
      {"Alt+comma: comma", {esc(",")}, {44}},
      {"meta Enter: Enter", {"\x8d"}, {13}, false},
      {"arrows without UTF-8", {csi("B")}, {0, 80}, false},

      // Characters beyond ASCII.
      {"e acute", {"\xc3\xa9"}, {0x82}},
      {"C cedilla", {"\xc3\x87"}, {0x80}},
      {"n tilde", {"\xc3\xb1"}, {0xa4}},
      {"pound sign", {"\xc2\xa3"}, {0x9c}},
      {"light shade", {"\xe2\x96\x91"}, {0xb0}},
      {"Greek beta as sharp s", {"\xce\xb2"}, {0xe1}},
      {"Alt+e acute: e acute", {esc("\xc3\xa9")}, {0x82}},
      {"euro sign has no code", {"\xe2\x82\xac"}, {}},
      {"emoji has no code", {"\xf0\x9f\x98\x80"}, {}},
      {"glyph of 13 is not Enter", {"\xe2\x99\xaa"}, {}},
      {"glyph of 0x7F is not Backspace", {"\xe2\x8c\x82"}, {}},

      // Garbage: nothing, and the key after it comes through whole.
      {"unknown CSI final", {csi("5z") + "x"}, {120}},
      {"CSI with an unknown number", {csi("99~") + "x"}, {120}},
      {"bracketed paste marker", {csi("200~") + "x"}, {120}},
      {"CSI with a private parameter", {csi("?1;2c") + "x"}, {120}},
      {"CSI with an intermediate", {csi("1 q") + "x"}, {120}},
      {"CSI Z without a terminfo entry", {csi("Z") + "x"}, {120}},
      {"three parameters", {csi("1;2;3A") + "x"}, {120}},
      {"modifier out of range", {csi("1;17A") + "x"}, {120}},
      {"letter form with a number", {csi("2;5A") + "x"}, {120}},
      {"huge number is not End", {csi("4294967300~") + "x"}, {120}},
      {"overlong parameters", {csi(std::string(40, '1') + "~") + "x"}, {120}},
      {"overlong parameter list", {csi(std::string(30, ';') + "A") + "x"}, {120}},
      {"overlong SS3", {ss3(std::string(20, '5') + "P") + "x"}, {120}},
      {"overlong then Esc starts a key", {csi(std::string(20, '1')) + csi("A")}, {0, 72}},
      {"CSI broken by a control", {csi("1\r")}, {13}},
      {"CSI broken by Esc", {csi("1") + csi("B")}, {0, 80}},
      {"unknown Linux console key", {csi("[Z") + "x"}, {120}},
      {"unfinished CSI dropped after the delay", {csi("1;"), kQuiet, "x"}, {120}},
      {"stray continuation byte", {"\x80x"}, {120}},
      {"invalid lead byte", {"\xffx"}, {120}},
      {"overlong UTF-8 form", {"\xc0\xafx"}, {120}},
      {"surrogate", {"\xed\xa0\x80x"}, {120}},
      {"past U+10FFFF", {"\xf4\x90\x80\x80x"}, {120}},
      {"character cut by a letter", {"\xc3x"}, {120}},
      {"character cut by Esc", {"\xe2\x96" + csi("A")}, {0, 72}},
      {"character cut by the delay", {"\xc3", kQuiet, "x"}, {120}},
      {"invalid byte after Esc", {esc("\xff") + "x"}, {120}},

      // Sequences from the terminal's own terminfo entry.
      {"terminfo Shift+Tab", {csi("Z")}, {0, 15}, true, {{csi("Z"), 15}}},
      {"terminfo before the generic form", {csi("23~")}, {0, 84}, true, {{csi("23~"), 84}}},
      {"terminfo prefix that goes elsewhere", {csi("2~")}, {0, 82}, true, {{csi("25~"), 86}}},
      {"terminfo prefix then a letter", {csi("A")}, {0, 72}, true, {{csi("Z"), 15}}},
      {"terminfo prefix then the delay", {"\x1b", kQuiet}, {27}, true, {{csi("Z"), 15}}},
      {"terminfo without UTF-8", {csi("Z")}, {0, 15}, false, {{csi("Z"), 15}}},
      {"second terminfo entry",
       {ss3("j") + csi("Z")},
       {0, 59, 0, 15},
       true,
       {{csi("Z"), 15}, {ss3("j"), 59}}},
  };
  // Ctrl with a letter sends the letter's place in the alphabet, and the decoder must pass that
  // byte through as the code.
  for (int letter = 1; letter <= 26; ++letter) {
    // These three bytes already have rows above under the names of their own keys.
    if (letter == 8 || letter == 9 || letter == 13) continue;  // Backspace, Tab, Enter
    // '@' is 64, just before 'A', so 3 gets the label Ctrl+C.
    cases.push_back({"Ctrl+" + std::string(1, static_cast<char>('@' + letter)),
                     {std::string(1, letter)},
                     {letter}});
  }
  // Alt+letter by Esc prefix and by the meta bit, in either case. Esc O is
  // also the start of SS3, so Alt+Shift+O needs the delay.
  for (const AltCode& alt : kAltCodes) {
    // A digit has this one form; a letter gets a second one, so Q becomes "Qq" and both must give
    // code 16.
    std::string forms(1, alt.key);
    if (std::isalpha(alt.key)) forms += static_cast<char>(std::tolower(alt.key));
    for (char key : forms) {
      const std::string name = "Alt+" + std::string(1, key);
      const std::vector<int> codes = {0, alt.second_code};
      std::vector<std::string> by_esc = {esc(std::string(1, key))};
      // The empty step becomes a timeout() call, after which the decoder must settle the held Esc
      // O as Alt+O, codes 0 and 24.
      if (key == 'O') by_esc.push_back(kQuiet);
      cases.push_back({name + " by Esc", by_esc, codes});
      // The Esc prefix must work the same whether or not high bytes are read as UTF-8.
      cases.push_back({name + " by Esc without UTF-8", by_esc, codes, false});
      // The meta bit turns 'A', 0x41, into the single byte 0xC1. UTF-8 has to be off here, since
      // in UTF-8 that byte is an invalid lead.
      cases.push_back({name + " by meta", {std::string(1, key | '\x80')}, codes, false});
    }
  }
  // The range stops before 0x7F, which is Backspace and comes out as 8.
  for (int code = 0x20; code < 0x7f; ++code)
    cases.push_back({"printable " + std::to_string(code), {std::string(1, code)}, {code}});
  return cases;
}

// The codes of every key waiting in the decoder.
void take_all(KeyDecoder& decoder, std::vector<int>& codes) {
  // The codes go out through a reference because ASSERT macros need a function returning void. A
  // failed one leaves this function only, and the caller carries on.
  Key key;
  while (decoder.take(key)) {
    ASSERT_TRUE(key.count == 1 || key.count == 2);
    // Two codes mean an extended key, whose first code has to be 0, as getch() would return it.
    if (key.count == 2) {
      ASSERT_EQ(key.codes[0], 0);
    }
    // Just the first `count` codes belong to the key, so a plain key adds one number and an
    // extended key two.
    for (int k = 0; k < key.count; ++k) codes.push_back(key.codes[k]);
  }
}

// Taking after each byte shows a key that comes out too early or too late. Taking after a whole
// step makes finished keys wait in the decoder: the fast typing row queues 13 of them, 15 codes in
// all.
enum class Reads { kByteByByte, kWholeSteps };

// Feeds a case's steps, taking keys after every byte or after every step,
// then checks that nothing is held and that an ordinary key still follows.
void check_cases(Reads reads) {
  for (const KeyCase& test : key_cases()) {
    SCOPED_TRACE(test.label);
    // A new decoder for each row keeps held bytes and terminfo entries from leaking into the next
    // one.
    KeyDecoder decoder(test.utf8);
    // The entries go in before the first byte. A refused one ends the whole run, not just this
    // row, because ASSERT returns from check_cases.
    for (const Terminfo& entry : test.terminfo)
      ASSERT_TRUE(decoder.add_sequence(entry.bytes, entry.second_code));
    std::vector<int> codes;
    for (const std::string& step : test.steps) {
      // An empty step has no bytes, so the loop below does nothing and the take_all after it
      // collects what the timeout released.
      if (step.empty()) decoder.timeout();
      for (char byte : step) {
        // The cast keeps a byte such as 0xC3 at 195 where plain char is signed.
        decoder.feed(static_cast<std::uint8_t>(byte));
        if (reads == Reads::kByteByByte) take_all(decoder, codes);
      }
      // Needed when reading byte by byte too: a key released by timeout(), such as a lone Esc,
      // comes out here.
      take_all(decoder, codes);
    }
    EXPECT_EQ(codes, test.codes);
    // Checked before the next byte goes in, since that byte could finish or break off a held
    // sequence and hide the leftover.
    EXPECT_FALSE(decoder.pending());
    codes.clear();
    // A plain k shows leftovers that pending() might not report: after a forgotten Esc it would
    // arrive as Alt+K, codes 0 and 37.
    decoder.feed('k');
    take_all(decoder, codes);
    EXPECT_EQ(codes, std::vector<int>{'k'});
  }
}

// Here the decoder is asked for keys in the middle of each longer sequence, where it must have
// nothing to give yet.
TEST(KeyDecoder, DecodesEveryFormFedOneByteAtATime) {
  check_cases(Reads::kByteByByte);
}

// Here keys from one read pile up and must come out complete and in the order typed.
TEST(KeyDecoder, DecodesEveryFormFedOneReadAtATime) {
  check_cases(Reads::kWholeSteps);
}

// A complete sequence is a key at once, without waiting for the delay.
TEST(KeyDecoder, HoldsOnlyWhatCanStillBecomeAKey) {
  // The flag is the expected pending(). Esc [ 99 z names no key but has its final byte, so it is
  // over and not held; two bytes of a three-byte character are still held.
  const std::pair<std::string, bool> kHeld[] = {
      {"\x1b", true},     {csi(""), true},     {csi("1;"), true},
      {"\xe2\x96", true}, {csi("A"), false},   {ss3("P"), false},
      {"a", false},       {"\xc3\xa9", false}, {csi("99z"), false},
  };
  for (const auto& [bytes, held] : kHeld) {
    SCOPED_TRACE(bytes);
    KeyDecoder decoder;
    // The keys are never taken here, so the row for "a" also shows that a finished key waiting in
    // the queue does not count as pending.
    for (char byte : bytes) decoder.feed(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(decoder.pending(), held);
  }
}

TEST(KeyDecoder, ClearForgetsHeldBytesAndUntakenKeys) {
  KeyDecoder decoder;
  // This leaves both kinds of state behind: a and b as finished keys in the queue, and Esc [ 1 as
  // an unfinished sequence.
  for (char byte : std::string_view("ab\x1b[1")) decoder.feed(static_cast<std::uint8_t>(byte));
  decoder.clear();
  EXPECT_FALSE(decoder.pending());
  // 'A' is a letter that can end a CSI sequence, so getting it back as itself shows that the held
  // Esc [ 1 is gone. An old a or b would come out ahead of it.
  decoder.feed('A');
  Key key;
  ASSERT_TRUE(decoder.take(key));
  EXPECT_EQ(key, (Key{{'A', 0}, 1}));
  EXPECT_FALSE(decoder.take(key));
}

// A sequence has to begin with Esc, have at least one byte after it and fit in kMaxSequence bytes;
// add_sequence returns false otherwise.
TEST(KeyDecoder, RefusesTerminfoSequencesItCannotHold) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.add_sequence("", 72));
  EXPECT_FALSE(decoder.add_sequence("\x1b", 72));
  EXPECT_FALSE(decoder.add_sequence("[A", 72));
  // Esc counts towards the length, so this one is a single byte too long and the next, exactly
  // kMaxSequence bytes, is accepted.
  EXPECT_FALSE(decoder.add_sequence("\x1b" + std::string(KeyDecoder::kMaxSequence, '1'), 72));
  EXPECT_TRUE(decoder.add_sequence("\x1b" + std::string(KeyDecoder::kMaxSequence - 1, '1'), 72));
  // The table fills up at some point and refuses from then on.
  int accepted = 0;
  // Each number makes a different sequence, from Esc [ 1 z to Esc [ 1000 z, and the bool result
  // adds 1 for each one accepted.
  for (int n = 1; n <= 1000; ++n)
    accepted += decoder.add_sequence(csi(std::to_string(n) + "z"), 72);
  // The bounds are loose on purpose of the count: the table's size may change as long as it holds
  // some entries and fewer than 1000.
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, 1000);
  // The entries accepted before it filled still work.
  for (char byte : csi("1z")) decoder.feed(static_cast<std::uint8_t>(byte));
  Key key;
  // A CSI sequence ending in z gives no key by itself, as the unknown final row in key_cases
  // shows, so this key can only come from the first entry added in the loop.
  ASSERT_TRUE(decoder.take(key));
  EXPECT_EQ(key, (Key{{0, 72}, 2}));
}

}  // namespace
