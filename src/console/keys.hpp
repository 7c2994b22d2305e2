// Terminal input bytes to the PC key codes that getch() returns: ordinary
// keys as one code, extended keys (arrows, function keys, Alt combinations)
// as 0 and a second code. Pure and allocation-free; the terminal backend
// feeds it bytes and tells it when the input has gone quiet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace console {

struct Key {
  std::uint8_t codes[2] = {0, 0};
  std::uint8_t count = 0;  // 1 for an ordinary key, 2 for an extended one
  bool operator==(const Key&) const = default;
};

class KeyDecoder {
 public:
  // `utf8`: bytes from 0x80 up are UTF-8; otherwise they carry the meta bit.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // Takes the next input byte; the keys it completes wait for take().
  void feed(std::uint8_t byte);
  // No byte came within the escape delay: what is held is all there is, so
  // a lone Esc is the Esc key and an unfinished sequence is dropped.
  void timeout();
  // True while held bytes may still become part of a key.
  bool pending() const { return held_length_ > 0 || skipping_; }
  // The oldest decoded key not yet taken.
  bool take(Key& key);
  // Forgets held bytes and untaken keys.
  void clear();

  // The terminal's own sequence for an extended key, from its terminfo
  // entry; it is recognised before the generic forms. Refused (false) when it
  // does not start with Esc, is too long or the table is full.
  bool add_sequence(std::string_view bytes, std::uint8_t second_code);

  static constexpr std::size_t kMaxSequence = 15;
  // The most bytes a reader may feed before it takes every key they made.
  static constexpr std::size_t kMaxBurst = 64;

 private:
  enum class Match { kNone, kPrefix, kWhole };
  Match match_terminal_sequence(Key& key) const;
  void push(const Key& key);
  void skip(std::uint8_t byte);

  struct Sequence {
    std::uint8_t bytes[kMaxSequence] = {};
    std::uint8_t length = 0;
    Key key;
  };
  static constexpr std::size_t kMaxSequences = 48;
  static constexpr std::size_t kMaxHeld = 16;
  // A burst (a held-down arrow, a paste) completes one key per byte: room
  // for the largest read and the bytes held before it.
  static constexpr std::size_t kMaxQueued = kMaxBurst + kMaxHeld;

  bool utf8_;
  // Bytes of the key being decoded; a longer run of parameters is skipped.
  std::uint8_t held_[kMaxHeld] = {};
  std::size_t held_length_ = 0;
  bool skipping_ = false;
  Key queue_[kMaxQueued];
  std::size_t queue_start_ = 0;
  std::size_t queue_length_ = 0;
  Sequence sequences_[kMaxSequences];
  std::size_t sequence_count_ = 0;
};

}  // namespace console
