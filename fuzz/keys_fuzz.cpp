// The key decoder on arbitrary terminal input. The first byte sets the
// decoder up (UTF-8 or meta bit, terminfo entries, how often the input goes
// quiet), the second picks a place where the input pauses; the rest is fed
// one byte at a time, keys taken after each byte or after each read.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "console/keys.hpp"

namespace {

using console::Key;
using console::KeyDecoder;

// Entries like those a terminfo database gives, some the same as a generic
// form, some in its place and some the generic forms do not know.
constexpr struct {
  const char* bytes;
  std::uint8_t second_code;
} kTerminfo[] = {{"\x1b[Z", 15},    {"\x1b[23~", 84}, {"\x1b[25~", 86},  {"\x1bOP", 59},
                 {"\x1b[1;2P", 84}, {"\x1b[[A", 59},  {"\x1b\x1b[A", 72}};

struct Setup {
  bool utf8;
  bool terminfo;
  std::size_t quiet_every;  // 0: quiet only at the end
};

// The terminal backend reads at most this many bytes before it takes keys.
constexpr std::size_t kBackendRead = 64;

class Decoding {
 public:
  // Keys are taken after every `read_size` bytes and whenever input pauses.
  Decoding(const Setup& setup, std::size_t read_size)
      : decoder_(setup.utf8), quiet_every_(setup.quiet_every), read_size_(read_size) {
    if (!setup.terminfo) return;
    for (const auto& entry : kTerminfo)
      FUZZ_REQUIRE(decoder_.add_sequence(entry.bytes, entry.second_code));
  }

  // Feeds the bytes, then lets the input go quiet.
  void feed(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      decoder_.feed(static_cast<std::uint8_t>(bytes[at]));
      if ((at + 1) % read_size_ == 0) take_keys();
      if (quiet_every_ != 0 && (at + 1) % quiet_every_ == 0) quiet();
    }
    quiet();
  }

  const std::vector<Key>& keys() const { return keys_; }
  void forget_keys() { keys_.clear(); }

 private:
  void quiet() {
    decoder_.timeout();
    FUZZ_REQUIRE(!decoder_.pending());
    take_keys();
  }

  // Every key well formed; one byte completes at most two.
  void take_keys() {
    Key key;
    std::size_t taken = 0;
    while (decoder_.take(key)) {
      ++taken;
      FUZZ_REQUIRE(key.count == 1 || key.count == 2);
      if (key.count == 1) FUZZ_REQUIRE(key.codes[0] != 0);
      if (key.count == 2) FUZZ_REQUIRE(key.codes[0] == 0 && key.codes[1] != 0);
      keys_.push_back(key);
    }
    if (read_size_ == 1) FUZZ_REQUIRE(taken <= 2);
  }

  KeyDecoder decoder_;
  std::size_t quiet_every_;
  std::size_t read_size_;
  std::vector<Key> keys_;
};

bool ascii_only(std::string_view bytes) {
  for (char byte : bytes)
    if (static_cast<std::uint8_t>(byte) >= 0x80) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const Setup setup{(data[0] & 1) != 0, (data[0] & 2) != 0, std::size_t{data[0]} >> 2};
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t pause = std::min<std::size_t>(data[1], input.size());

  // After a pause the decoder holds nothing: what follows decodes as it
  // would on a fresh decoder.
  Decoding whole(setup, 1);
  whole.feed(input.substr(0, pause));
  whole.forget_keys();
  whole.feed(input.substr(pause));
  Decoding fresh(setup, 1);
  fresh.feed(input.substr(pause));
  FUZZ_REQUIRE(whole.keys() == fresh.keys());

  // Keys taken after whole reads are the same, none lost to a full queue.
  Decoding by_reads(setup, kBackendRead);
  by_reads.feed(input.substr(pause));
  FUZZ_REQUIRE(by_reads.keys() == fresh.keys());

  // Without bytes from 0x80 up, UTF-8 and the meta bit make no difference.
  if (ascii_only(input)) {
    Decoding other(Setup{!setup.utf8, setup.terminfo, setup.quiet_every}, 1);
    other.feed(input.substr(pause));
    FUZZ_REQUIRE(other.keys() == fresh.keys());
  }

  // Whatever came before, a key typed after a pause comes through alone.
  whole.forget_keys();
  whole.feed("k");
  FUZZ_REQUIRE(whole.keys() == std::vector<Key>{(Key{{'k', 0}, 1})});
  return 0;
}
