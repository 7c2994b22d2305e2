#include "rom_images.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

constexpr long kMiB = 1L << 20;
constexpr long kCopierHeader = 512;
constexpr int kTitleLength = 21;

// One way a cartridge image can be laid out, as the probe sees it.
struct Layout {
  const char* extension;
  std::array<std::uint8_t, 7> lead;  // bytes 0-6
  long title_at;
  long code_at;  // a place the probe looks at first and finds code, or -1
  long header;   // copier header before the image proper
};

constexpr Layout kLayouts[] = {
    // LoROM behind a copier header: bytes 3 and 6 are 0.
    {"smc", {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x81C0, -1, kCopierHeader},
    // HiROM behind the same kind of header: the LoROM place holds code, so
    // the probe reads a second time.
    {"smc", {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x101C0, 0x81C0, kCopierHeader},
    // HiROM behind a header whose byte 3 says so.
    {"fig", {0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00}, 0x101C0, -1, kCopierHeader},
    // Headerless LoROM: the image starts with code.
    {"sfc", {0x78, 0x18, 0xFB, 0x5C, 0x00, 0x80, 0x01}, 0x7FC0, -1, 0},
    // Headerless HiROM: byte 2 is 0xA9.
    {"sfc", {0x78, 0x18, 0xA9, 0x01, 0x8D, 0x0D, 0x42}, 0xFFC0, -1, 0},
};
constexpr int kHeaderlessLoRom = 3;

constexpr const char* kFirstWords[] = {"Astral",  "Boulder", "Cinder", "Dusk",   "Ember",   "Fable",
                                       "Glimmer", "Harbor",  "Ivory",  "Jade",   "Kestrel", "Lumen",
                                       "Meadow",  "Nimbus",  "Onyx",   "Pebble", "Quartz"};
constexpr const char* kSecondWords[] = {"Quest", "Racer",  "Saga", "Tactics", "Legends", "Odyssey",
                                        "Rally", "Hunter", "Kart", "Soccer",  "Wars"};

template <typename T, std::size_t N>
const char* pick(const T (&words)[N], int index, int stride) {
  return words[static_cast<std::size_t>(index * stride) % N];
}

// Filler for real files: the same pseudo-random MiB again and again.
const std::vector<char>& filler() {
  static const std::vector<char> bytes = [] {
    std::vector<char> made(kMiB);
    std::uint32_t state = 0x2545F491;
    for (char& byte : made) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      byte = static_cast<char>(state);
    }
    return made;
  }();
  return bytes;
}

void put(int descriptor, const void* bytes, std::size_t length, long offset) {
  if (::pwrite(descriptor, bytes, length, offset) != static_cast<ssize_t>(length))
    throw std::runtime_error("cannot write an image");
}

void fill(int descriptor, long size, Storage storage) {
  if (storage == Storage::sparse) {
    if (::ftruncate(descriptor, size) != 0) throw std::runtime_error("cannot size an image");
    return;
  }
  for (long at = 0; at < size; at += kMiB) {
    const long length = size - at < kMiB ? size - at : kMiB;
    put(descriptor, filler().data(), static_cast<std::size_t>(length), at);
  }
}

void write_image(const std::string& path, long size, Storage storage, const Layout& layout,
                 const char* title) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) throw std::runtime_error("cannot create " + path);
  fill(descriptor, size, storage);
  static const std::array<char, kCopierHeader> zeros{};
  if (layout.header > 0) put(descriptor, zeros.data(), zeros.size(), 0);
  put(descriptor, layout.lead.data(), layout.lead.size(), 0);
  static const std::array<char, kTitleLength> code{'\xFF', '\xFF', '\x00', '\x5C'};
  if (layout.code_at >= 0) put(descriptor, code.data(), code.size(), layout.code_at);
  put(descriptor, title, kTitleLength, layout.title_at);
  ::close(descriptor);
}

void make_image(const std::string& directory, const ImageSet& set, int index, Storage storage) {
  const Layout& layout =
      kLayouts[set.mixed_layouts ? index % std::size(kLayouts) : kHeaderlessLoRom];
  const char* first = pick(kFirstWords, index, 7);
  const char* second = pick(kSecondWords, index, 5);
  char name[64];
  std::snprintf(name, sizeof name, "%s %s %04d.%s", first, second, index, layout.extension);
  char title[kTitleLength + 1];
  std::snprintf(title, sizeof title, "%-21.21s",
                (std::string(first) + " " + second + " " + std::to_string(index)).c_str());
  for (char& letter : title)
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));

  const long steps = (set.largest - set.smallest) / kMiB + 1;
  const long size = set.smallest + (index % steps) * kMiB + layout.header;
  write_image(directory + "/" + name, size, storage, layout, title);
}

std::string description(const ImageSet& set, Storage storage) {
  char text[160];
  std::snprintf(text, sizeof text, "images=%d smallest=%ld largest=%ld mixed=%d storage=%s v1\n",
                set.count, set.smallest, set.largest, set.mixed_layouts ? 1 : 0,
                storage == Storage::real ? "real" : "sparse");
  return text;
}

std::string read_marker(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return {};
  char text[160] = {};
  if (std::fgets(text, sizeof text, file) == nullptr) text[0] = '\0';
  std::fclose(file);
  return text;
}

void empty_directory(const std::string& path) {
  DIR* stream = ::opendir(path.c_str());
  if (stream == nullptr) throw std::runtime_error("cannot open " + path);
  while (const dirent* entry = ::readdir(stream)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") ::unlinkat(::dirfd(stream), name.c_str(), 0);
  }
  ::closedir(stream);
}

}  // namespace

std::string make_image_set(const std::string& base, const ImageSet& set, Storage storage) {
  // Real and sparse images live apart, so neither replaces the other.
  const std::string kind = base + (storage == Storage::real ? "/real" : "/sparse");
  const std::string directory = kind + "/" + set.name;
  // The marker is a hidden file, which neither the menu nor the floor lists.
  const std::string marker = directory + "/.made";
  const std::string wanted = description(set, storage);
  if (read_marker(marker) == wanted) return directory;

  for (const std::string& folder : {base, kind, directory}) ::mkdir(folder.c_str(), 0755);
  empty_directory(directory);
  std::fprintf(stderr, "making %s: %s", directory.c_str(), wanted.c_str());
  for (int index = 0; index < set.count; ++index) make_image(directory, set, index, storage);
  std::FILE* file = std::fopen(marker.c_str(), "w");
  if (file == nullptr) throw std::runtime_error("cannot write " + marker);
  std::fputs(wanted.c_str(), file);
  std::fclose(file);
  // Written-back pages must not compete with the timings that follow.
  ::sync();
  return directory;
}

}  // namespace bench
