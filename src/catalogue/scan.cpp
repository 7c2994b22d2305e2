#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "catalogue/catalogue.hpp"
#include "console/cp437.hpp"

namespace catalogue {

listblk filetrovati[kCapacity];
std::int16_t i = 0;
std::uint16_t g = 0;

// Work buffers of the extensionless pass: the found name reversed, and the
// found name with its last character replaced.
char inverso[kFullNameSize];
char giusto[kFullNameSize];

namespace {

// The patterns with an extension, in the order their groups are listed.
constexpr const char* kExtensions[] = {"1", "smc", "fig", "sfc"};
constexpr std::size_t kShownColumns = sizeof(listblk::ff_name) - 1;

// What follows the last dot, or nullptr for a name without a dot.
const char* extension_of(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot == nullptr ? nullptr : dot + 1;
}

bool hidden(const char* name) {
  return name[0] == '.';
}

// A regular file, or a symlink that leads to one; its size goes to `size`.
// Only stat is used, so no special file is ever opened.
bool regular_file(int directory, const dirent* entry, long& size) {
  switch (entry->d_type) {
    case DT_DIR:
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      return false;
    default:
      break;
  }
  struct stat status;
  if (::fstatat(directory, entry->d_name, &status, 0) != 0) return false;
  if (!S_ISREG(status.st_mode)) return false;
  size = static_cast<long>(status.st_size);
  return true;
}

// Whether any directory entry of that name exists, whatever it is.
bool exists(int directory, const char* name) {
  struct stat status;
  return ::fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

void reverse(char* text, std::size_t length) {
  for (std::size_t k = 0; k < length / 2; ++k) std::swap(text[k], text[length - 1 - k]);
}

// The extensionless rule: a name ending in 'A' or 'a' is listed; any other is
// left out when the same name ending in 'A' or 'a' exists.
bool accepted_without_extension(int directory, const char* name) {
  const std::size_t length = std::strlen(name);
  std::memcpy(inverso, name, length + 1);
  reverse(inverso, length);
  if (inverso[0] == 'A' || inverso[0] == 'a') return true;
  for (char last : {'A', 'a'}) {
    std::memcpy(giusto, inverso, length + 1);
    giusto[0] = last;
    reverse(giusto, length);
    if (exists(directory, giusto)) return false;
  }
  return true;
}

// The 12-column form of a name in CP437 codes: names that fit stay whole,
// longer ones keep their start, a '~' and the extension.
void short_form(const char* name, char (&shown)[sizeof(listblk::ff_name)]) {
  char codes[kFullNameSize];
  const std::size_t count = console::utf8_to_cp437(name, codes, sizeof codes);
  if (count <= kShownColumns) {
    std::memcpy(shown, codes, count);
    shown[count] = '\0';
    return;
  }
  const std::string_view all(codes, count);
  std::size_t dot = all.rfind('.');
  // Without a dot, or with an extension too long to leave room for the start.
  if (dot == std::string_view::npos || count - dot > kShownColumns - 2) dot = count;
  const std::size_t tail = count - dot;
  const std::size_t head = kShownColumns - 1 - tail;
  std::memcpy(shown, codes, head);
  shown[head] = '~';
  std::memcpy(shown + head + 1, codes + dot, tail);
  shown[kShownColumns] = '\0';
}

// The pattern groups in the order they are listed: the four extensions, then
// the names without one.
constexpr int kExtensionless = static_cast<int>(std::size(kExtensions));

// The group whose pattern takes `name`, or -1 when none does.
int group_of(const char* name) {
  const char* extension = extension_of(name);
  if (extension == nullptr) return kExtensionless;
  for (int group = 0; group < kExtensionless; ++group)
    if (::strcasecmp(extension, kExtensions[group]) == 0) return group;
  return -1;
}

// One pass over the directory fills slots of the catalogue as files come;
// `listed` keeps the slots in catalogue order (by group, then in directory
// order) until `arrange` moves the entries there.
std::int16_t listed[kCapacity];
std::uint8_t group_of_slot[kCapacity];

void fill(int slot, const char* name, long size) {
  listblk& entry = filetrovati[slot];
  entry = listblk{};
  const std::size_t length = ::strnlen(name, sizeof entry.ff_fullname - 1);
  std::memcpy(entry.ff_fullname, name, length);
  short_form(name, entry.ff_name);
  entry.ff_fsize = size;
}

// Whether a file of `group` would be listed: with the catalogue full, only
// one of an earlier group than the last one listed is.
bool room_for(int group) {
  return i < kCapacity || group < group_of_slot[listed[kCapacity - 1]];
}

// Lists a file at the end of its group; with the catalogue full, it takes
// the place of the last one listed.
void take(const char* name, long size, int group) {
  int count = i;
  if (count == kCapacity) --count;
  const int slot = count < i ? listed[count] : count;
  fill(slot, name, size);
  group_of_slot[slot] = static_cast<std::uint8_t>(group);
  const auto after =
      std::upper_bound(listed, listed + count, group,
                       [](int wanted, std::int16_t each) { return wanted < group_of_slot[each]; });
  std::memmove(after + 1, after, static_cast<std::size_t>(listed + count - after) * sizeof *after);
  *after = static_cast<std::int16_t>(slot);
  i = static_cast<std::int16_t>(count + 1);
}

// Moves every entry to its place in `listed`, following each cycle once.
void arrange() {
  for (int start = 0; start < i; ++start) {
    if (listed[start] == start) continue;
    const listblk first = filetrovati[start];
    int at = start;
    while (listed[at] != start) {
      const int from = listed[at];
      filetrovati[at] = filetrovati[from];
      listed[at] = static_cast<std::int16_t>(at);
      at = from;
    }
    filetrovati[at] = first;
    listed[at] = static_cast<std::int16_t>(at);
  }
}

}  // namespace

void trovafile() {
  std::memset(filetrovati, 0, sizeof filetrovati);
  i = 0;
  DIR* stream = ::opendir(".");
  if (stream == nullptr) return;
  const int directory = ::dirfd(stream);
  while (const dirent* entry = ::readdir(stream)) {
    if (hidden(entry->d_name)) continue;
    const int group = group_of(entry->d_name);
    long size = 0;
    // A huge folder costs a stat only for the files that could be listed.
    if (group < 0 || !room_for(group) || !regular_file(directory, entry, size)) continue;
    if (group == kExtensionless && !accepted_without_extension(directory, entry->d_name)) continue;
    take(entry->d_name, size, group);
  }
  ::closedir(stream);
  arrange();
}

}  // namespace catalogue
