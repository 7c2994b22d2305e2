// The title probe on arbitrary file contents. An input whose first byte is
// odd is the file itself; an even one is a sparse image (the bytes that
// matter at the four places a header can lie), so short inputs reach every
// layout.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "catalogue/catalogue.hpp"
#include "check.hpp"
#include "scratch_dir.hpp"

namespace {

using catalogue::filetrovati;
using catalogue::listblk;

constexpr long kTitleOffsets[] = {0x7FC0, 0x81C0, 0xFFC0, 0x101C0};
constexpr std::size_t kHeadBytes = 7;
constexpr std::size_t kTitleWindow = 24;

// Even first byte: 7 header bytes, then up to 24 bytes at each title
// offset, then two bytes that cut the image short (0 keeps it whole).
std::string sparse_image(const std::uint8_t* data, std::size_t size) {
  std::string image(kTitleOffsets[3] + kTitleWindow, '\0');
  std::size_t at = 0;
  const auto take = [&](std::size_t count, std::size_t to) {
    const std::size_t n = std::min(count, size - at);
    std::memcpy(image.data() + to, data + at, n);
    at += n;
  };
  take(kHeadBytes, 0);
  for (long offset : kTitleOffsets) take(kTitleWindow, static_cast<std::size_t>(offset));
  std::uint8_t cut[2] = {0, 0};
  if (size - at >= 2) std::memcpy(cut, data + at, 2);
  const std::size_t length =
      static_cast<std::size_t>(cut[0]) << 9 | static_cast<std::size_t>(cut[1]) << 1;
  if (length != 0 && length < image.size()) image.resize(length);
  return image;
}

void write_image(const std::string& path, const std::string& bytes) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  FUZZ_REQUIRE(descriptor >= 0);
  FUZZ_REQUIRE(::write(descriptor, bytes.data(), bytes.size()) ==
               static_cast<ssize_t>(bytes.size()));
  ::close(descriptor);
}

listblk entry_for(const std::string& path) {
  listblk entry;
  std::memset(&entry, 0x5A, sizeof entry);
  FUZZ_REQUIRE(path.size() < sizeof entry.ff_fullname);
  std::memcpy(entry.ff_name, "ROM.SMC", 8);
  std::memcpy(entry.ff_fullname, path.c_str(), path.size() + 1);
  entry.ff_fsize = 1234;
  return entry;
}

bool same_except_title(const listblk& a, const listblk& b) {
  return std::memcmp(a.ff_name, b.ff_name, sizeof a.ff_name) == 0 &&
         std::memcmp(a.ff_fullname, b.ff_fullname, sizeof a.ff_fullname) == 0 &&
         a.ff_fsize == b.ff_fsize;
}

// A title is nothing, the preset, or bytes the file holds at one of the
// places a header can lie.
bool read_from(const std::string& image, std::string_view title) {
  if (title.empty() || title == "********************") return true;
  for (long offset : kTitleOffsets) {
    const auto at = static_cast<std::size_t>(offset);
    if (at < image.size() && image.compare(at, title.size(), title) == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string path = fuzzing::scratch_dir() + "/rom.smc";
  const std::string image = (data[0] & 1) != 0
                                ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                : sparse_image(data + 1, size - 1);
  write_image(path, image);

  // The entry after the catalogued one stands guard.
  const listblk entry = entry_for(path);
  filetrovati[0] = entry;
  filetrovati[1] = entry;
  catalogue::i = 1;
  const int descriptors = fuzzing::open_descriptor_count();
  catalogue::trovanomi();

  const listblk& probed = filetrovati[0];
  const std::size_t title_length = ::strnlen(probed.ff_romname, sizeof probed.ff_romname);
  FUZZ_REQUIRE(title_length <= 21);
  FUZZ_REQUIRE(read_from(image, std::string_view(probed.ff_romname, title_length)));
  FUZZ_REQUIRE(same_except_title(probed, entry));
  FUZZ_REQUIRE(same_except_title(filetrovati[1], entry));
  FUZZ_REQUIRE(std::memcmp(filetrovati[1].ff_romname, entry.ff_romname, sizeof entry.ff_romname) ==
               0);
  FUZZ_REQUIRE(fuzzing::open_descriptor_count() == descriptors);
  return 0;
}
