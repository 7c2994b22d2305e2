#include "console/keys.hpp"

#include "console/cp437.hpp"

namespace console {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::uint8_t kEnter = 13;

Key ordinary(std::uint8_t code) {
  return Key{{code, 0}, 1};
}
Key extended(std::uint8_t second) {
  return Key{{0, second}, 2};
}
constexpr Key kNoKey{};

// ---- The PC codes -------------------------------------------------------

// Second codes of the Alt+letter keys, from 'a'.
constexpr std::uint8_t kAltLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr std::uint8_t kAltZero = 129;
constexpr std::uint8_t kAltOneBefore = 119;  // Alt+1 is 120 ... Alt+9 is 128

enum Named : std::uint8_t {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDel,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kUnknown,
};

// Second codes by modifier; 0 where the PC has no code of its own.
struct Codes {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr Codes kNamedCodes[kUnknown] = {
    {72, 0, 0, 0},      {80, 0, 0, 0},      {75, 0, 115, 0},    {77, 0, 116, 0},
    {71, 0, 119, 0},    {79, 0, 117, 0},    {73, 0, 132, 0},    {81, 0, 118, 0},
    {82, 0, 0, 0},      {83, 0, 0, 0},      {59, 84, 94, 104},  {60, 85, 95, 105},
    {61, 86, 96, 106},  {62, 87, 97, 107},  {63, 88, 98, 108},  {64, 89, 99, 109},
    {65, 90, 100, 110}, {66, 91, 101, 111}, {67, 92, 102, 112}, {68, 93, 103, 113},
    {133, 0, 0, 0},     {134, 0, 0, 0},
};

enum Modifier : unsigned { kShift = 1, kAlt = 2, kCtrl = 4 };

// A modifier combination without a PC code of its own gives the key alone.
Key named_key(Named named, unsigned modifiers) {
  if (named == kUnknown) return kNoKey;
  const Codes& codes = kNamedCodes[named];
  std::uint8_t code = 0;
  if (modifiers == kShift) code = codes.shift;
  if (modifiers == kCtrl) code = codes.ctrl;
  if (modifiers == kAlt) code = codes.alt;
  return extended(code != 0 ? code : codes.plain);
}

Key plain_key(std::uint8_t byte, bool utf8);

// Alt with a key that has no Alt code of its own gives the key alone.
Key alt_key(std::uint8_t byte, bool utf8) {
  const std::uint8_t lower = byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
  if (lower >= 'a' && lower <= 'z') return extended(kAltLetters[lower - 'a']);
  if (byte == '0') return extended(kAltZero);
  if (byte >= '1' && byte <= '9') return extended(kAltOneBefore + (byte - '0'));
  return plain_key(byte, utf8);
}

// One byte outside any sequence. NUL (Ctrl+Space) would read as the start
// of an extended key, so it gives nothing.
Key plain_key(std::uint8_t byte, bool utf8) {
  if (byte == 0) return kNoKey;
  if (byte == kDelete) return ordinary(kBackspace);
  if (byte < 0x80) return ordinary(byte);
  return utf8 ? kNoKey : alt_key(byte & 0x7F, utf8);
}

// ---- Sequence grammar ----------------------------------------------------

// What the held bytes amount to so far.
struct Verdict {
  enum Kind { kMore, kDone, kRefeed } kind;
  // kDone: the bytes make this key (or nothing); kRefeed: the last byte
  // cannot belong to what came before, which gives this key (or nothing),
  // and is decoded again on its own.
  Key key;
};

Verdict more() {
  return {Verdict::kMore, kNoKey};
}
Verdict done(const Key& key) {
  return {Verdict::kDone, key};
}
Verdict refeed() {
  return {Verdict::kRefeed, kNoKey};
}

bool is_parameter(std::uint8_t byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool is_intermediate(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool is_final(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// Up to two numeric parameters ("1;5"); anything else is not a key.
struct Parameters {
  bool valid = true;
  int count = 0;
  int values[2] = {0, 0};
};

Parameters read_parameters(const std::uint8_t* bytes, std::size_t length) {
  Parameters parameters;
  if (length == 0) return parameters;
  parameters.count = 1;
  for (std::size_t at = 0; at < length; ++at) {
    const std::uint8_t byte = bytes[at];
    if (byte == ';' && parameters.count < 2) {
      ++parameters.count;
    } else if (byte >= '0' && byte <= '9') {
      int& value = parameters.values[parameters.count - 1];
      if (value < 1000) value = value * 10 + (byte - '0');
    } else {
      parameters.valid = false;
    }
  }
  return parameters;
}

// xterm's modifier parameter: 1 plus a bit each for Shift, Alt, Ctrl, Meta
// (Meta counts as Alt). Returns false for a value that is none of these.
bool read_modifiers(int parameter, unsigned& modifiers) {
  if (parameter < 1 || parameter > 16) return false;
  const unsigned bits = static_cast<unsigned>(parameter - 1);
  modifiers = (bits & 7) | ((bits & 8) != 0 ? unsigned{kAlt} : 0u);
  return true;
}

Named letter_key(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return kF1;
    case 'Q':
      return kF2;
    case 'R':
      return kF3;
    case 'S':
      return kF4;
    default:
      return kUnknown;
  }
}

// rxvt's lower-case arrows: Shift with CSI, Ctrl with SS3.
Named rxvt_arrow(std::uint8_t final_byte) {
  return final_byte >= 'a' && final_byte <= 'd' ? letter_key(final_byte - 'a' + 'A') : kUnknown;
}

// The number of the VT220 form CSI n ~.
Named tilde_key(int number) {
  constexpr Named kByNumber[] = {
      kUnknown, kHome,    kInsert, kDel, kEnd,     kPageUp, kPageDown, kHome,    kEnd,
      kUnknown, kUnknown, kF1,     kF2,  kF3,      kF4,     kF5,       kUnknown, kF6,
      kF7,      kF8,      kF9,     kF10, kUnknown, kF11,    kF12,
  };
  return number >= 0 && number < static_cast<int>(std::size(kByNumber)) ? kByNumber[number]
                                                                        : kUnknown;
}

// A letter-form key (CSI A, CSI 1;5A, SS3 P, SS3 5P) with its modifiers.
Key letter_form(const Parameters& parameters, Named named, unsigned modifiers) {
  int modifier_parameter = 1;
  if (parameters.count == 2) {
    if (parameters.values[0] > 1) return kNoKey;
    modifier_parameter = parameters.values[1];
  } else if (parameters.count == 1) {
    modifier_parameter = parameters.values[0];
  }
  unsigned more_modifiers = 0;
  if (!read_modifiers(modifier_parameter, more_modifiers)) return kNoKey;
  return named_key(named, modifiers | more_modifiers);
}

Key csi_key(const std::uint8_t* parameter_bytes, std::size_t length, std::uint8_t final_byte,
            unsigned modifiers) {
  const Parameters parameters = read_parameters(parameter_bytes, length);
  if (!parameters.valid) return kNoKey;
  switch (final_byte) {
    case '~':
    case '$':
    case '^':
    case '@': {
      // rxvt marks Shift, Ctrl and both by the final byte instead.
      if (parameters.count == 0) return kNoKey;
      unsigned more_modifiers = final_byte == '$'   ? kShift
                                : final_byte == '^' ? kCtrl
                                : final_byte == '@' ? kCtrl | kShift
                                                    : 0;
      if (parameters.count == 2 &&
          (final_byte != '~' || !read_modifiers(parameters.values[1], more_modifiers)))
        return kNoKey;
      return named_key(tilde_key(parameters.values[0]), modifiers | more_modifiers);
    }
    default:
      if (rxvt_arrow(final_byte) != kUnknown && parameters.count == 0)
        return named_key(rxvt_arrow(final_byte), modifiers | kShift);
      if (letter_key(final_byte) == kUnknown) return kNoKey;
      return letter_form(parameters, letter_key(final_byte), modifiers);
  }
}

// The application keypad's keys give the characters on their caps.
Key keypad_key(std::uint8_t final_byte) {
  if (final_byte == 'M') return ordinary(kEnter);
  if (final_byte == 'X') return ordinary('=');
  if (final_byte >= 'j' && final_byte <= 'y') return ordinary("*+,-./0123456789"[final_byte - 'j']);
  return kNoKey;
}

Key ss3_key(const std::uint8_t* parameter_bytes, std::size_t length, std::uint8_t final_byte,
            unsigned modifiers) {
  const Parameters parameters = read_parameters(parameter_bytes, length);
  if (!parameters.valid) return kNoKey;
  if (rxvt_arrow(final_byte) != kUnknown && parameters.count == 0)
    return named_key(rxvt_arrow(final_byte), modifiers | kCtrl);
  if (letter_key(final_byte) != kUnknown)
    return letter_form(parameters, letter_key(final_byte), modifiers);
  return keypad_key(final_byte);
}

using KeyOfForm = Key (*)(const std::uint8_t*, std::size_t, std::uint8_t, unsigned);

// Parameter bytes, intermediate bytes, one final byte (ECMA-48). rxvt ends
// some keys with '$', so that counts as final straight after parameters.
Verdict control_sequence(const std::uint8_t* bytes, std::size_t length, unsigned modifiers,
                         bool intermediates_allowed, KeyOfForm key_of) {
  std::size_t parameters_end = 0;
  while (parameters_end < length && is_parameter(bytes[parameters_end])) ++parameters_end;
  if (parameters_end == length) return more();
  std::size_t at = parameters_end;
  const std::uint8_t first = bytes[at];
  if (first == '$' && intermediates_allowed) {
    if (at + 1 < length) return refeed();
    return done(key_of(bytes, parameters_end, first, modifiers));
  }
  bool intermediates = false;
  while (at < length && is_intermediate(bytes[at]) && intermediates_allowed) {
    intermediates = true;
    ++at;
  }
  if (at == length) return more();
  if (!is_final(bytes[at])) return refeed();
  return done(intermediates ? kNoKey : key_of(bytes, parameters_end, bytes[at], modifiers));
}

Verdict utf8_character(const std::uint8_t* bytes, std::size_t length) {
  const Utf8Char decoded =
      decode_utf8(std::string_view(reinterpret_cast<const char*>(bytes), length));
  if (decoded.length == 0) return more();
  if (decoded.length < 0) return length == 1 ? done(kNoKey) : refeed();
  // Glyphs of the control codes (a typed U+266A is 13) must not act as
  // control keys.
  const int code = cp437_from_unicode(decoded.character);
  return done(code >= 0x80 ? ordinary(static_cast<std::uint8_t>(code)) : kNoKey);
}

// Linux console F1-F5: CSI [ A to CSI [ E.
Verdict linux_function_key(const std::uint8_t* bytes, std::size_t length, unsigned modifiers) {
  if (length == 0) return more();
  const std::uint8_t letter = bytes[0];
  if (!is_final(letter)) return refeed();
  if (letter < 'A' || letter > 'E') return done(kNoKey);
  return done(named_key(static_cast<Named>(kF1 + (letter - 'A')), modifiers));
}

// The bytes after an Esc; `alt` when that Esc was itself after an Esc.
Verdict after_escape(const std::uint8_t* bytes, std::size_t length, bool utf8, bool alt) {
  if (length == 0) return more();
  const unsigned modifiers = alt ? unsigned{kAlt} : 0u;
  switch (bytes[0]) {
    case '[':
      if (length >= 2 && bytes[1] == '[')
        return linux_function_key(bytes + 2, length - 2, modifiers);
      return control_sequence(bytes + 1, length - 1, modifiers, true, csi_key);
    case 'O':
      return control_sequence(bytes + 1, length - 1, modifiers, false, ss3_key);
    case kEsc:
      // Three Escs in a row: the first two were one Esc key.
      if (alt) return {Verdict::kRefeed, ordinary(kEsc)};
      return after_escape(bytes + 1, length - 1, utf8, true);
    default:
      if (bytes[0] >= 0x80 && utf8) return utf8_character(bytes, length);
      return done(alt_key(bytes[0], utf8));
  }
}

Verdict decode(const std::uint8_t* bytes, std::size_t length, bool utf8) {
  if (bytes[0] == kEsc) return after_escape(bytes + 1, length - 1, utf8, false);
  if (bytes[0] >= 0x80 && utf8) return utf8_character(bytes, length);
  return done(plain_key(bytes[0], utf8));
}

// What held bytes mean when nothing more comes: Esc, or Esc O as Alt+O.
Key at_end(const std::uint8_t* bytes, std::size_t length) {
  std::size_t at = 0;
  if (length >= 2 && bytes[0] == kEsc && bytes[1] == kEsc) at = 1;
  if (length == at + 1 && bytes[at] == kEsc) return ordinary(kEsc);
  if (length == at + 2 && bytes[at] == kEsc && bytes[at + 1] == 'O') return alt_key('O', false);
  return kNoKey;
}

}  // namespace

void KeyDecoder::feed(std::uint8_t byte) {
  if (skipping_) {
    skip(byte);
    return;
  }
  held_[held_length_++] = byte;
  Key key;
  switch (match_terminal_sequence(key)) {
    case Match::kWhole:
      push(key);
      held_length_ = 0;
      return;
    case Match::kPrefix:
      return;
    case Match::kNone:
      break;
  }
  const Verdict verdict = decode(held_, held_length_, utf8_);
  switch (verdict.kind) {
    case Verdict::kMore:
      if (held_length_ == kMaxHeld) {
        held_length_ = 0;
        skipping_ = true;
      }
      return;
    case Verdict::kDone:
      push(verdict.key);
      held_length_ = 0;
      return;
    case Verdict::kRefeed:
      push(verdict.key);
      held_length_ = 0;
      feed(byte);
      return;
  }
}

// The tail of an overlong control sequence, dropped up to its final byte.
void KeyDecoder::skip(std::uint8_t byte) {
  if (is_parameter(byte) || is_intermediate(byte)) return;
  skipping_ = false;
  if (!is_final(byte)) feed(byte);
}

void KeyDecoder::timeout() {
  if (held_length_ > 0) push(at_end(held_, held_length_));
  held_length_ = 0;
  skipping_ = false;
}

bool KeyDecoder::take(Key& key) {
  if (queue_length_ == 0) return false;
  key = queue_[queue_start_];
  queue_start_ = (queue_start_ + 1) % kMaxQueued;
  --queue_length_;
  return true;
}

void KeyDecoder::clear() {
  held_length_ = 0;
  skipping_ = false;
  queue_length_ = 0;
}

bool KeyDecoder::add_sequence(std::string_view bytes, std::uint8_t second_code) {
  if (bytes.size() < 2 || bytes.size() > kMaxSequence || bytes[0] != kEsc) return false;
  if (sequence_count_ == kMaxSequences) return false;
  Sequence& sequence = sequences_[sequence_count_++];
  for (std::size_t at = 0; at < bytes.size(); ++at)
    sequence.bytes[at] = static_cast<std::uint8_t>(bytes[at]);
  sequence.length = static_cast<std::uint8_t>(bytes.size());
  sequence.key = extended(second_code);
  return true;
}

KeyDecoder::Match KeyDecoder::match_terminal_sequence(Key& key) const {
  Match best = Match::kNone;
  for (std::size_t index = 0; index < sequence_count_; ++index) {
    const Sequence& sequence = sequences_[index];
    if (held_length_ > sequence.length) continue;
    bool same = true;
    for (std::size_t at = 0; at < held_length_ && same; ++at)
      same = sequence.bytes[at] == held_[at];
    if (!same) continue;
    if (held_length_ == sequence.length) {
      key = sequence.key;
      return Match::kWhole;
    }
    best = Match::kPrefix;
  }
  return best;
}

void KeyDecoder::push(const Key& key) {
  if (key.count == 0 || queue_length_ == kMaxQueued) return;
  queue_[(queue_start_ + queue_length_) % kMaxQueued] = key;
  ++queue_length_;
}

}  // namespace console
