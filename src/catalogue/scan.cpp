#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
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

void append(const char* name, long size) {
  listblk& entry = filetrovati[i];
  const std::size_t length = ::strnlen(name, sizeof entry.ff_fullname - 1);
  std::memcpy(entry.ff_fullname, name, length);
  entry.ff_fullname[length] = '\0';
  short_form(name, entry.ff_name);
  entry.ff_fsize = size;
  i += 1;
}

bool full() {
  return i >= kCapacity;
}

// Whether a name belongs to the pass for `extension` (nullptr: no extension).
bool matches(const char* name, const char* extension) {
  const char* found = extension_of(name);
  if (extension == nullptr) return found == nullptr;
  return found != nullptr && ::strcasecmp(found, extension) == 0;
}

// One pass over the directory, in the order it lists its entries.
void pass(DIR* stream, const char* extension) {
  const int directory = ::dirfd(stream);
  ::rewinddir(stream);
  while (!full()) {
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) return;
    long size = 0;
    if (hidden(entry->d_name) || !matches(entry->d_name, extension)) continue;
    if (!regular_file(directory, entry, size)) continue;
    if (extension == nullptr && !accepted_without_extension(directory, entry->d_name)) continue;
    append(entry->d_name, size);
  }
}

}  // namespace

void trovafile() {
  std::memset(filetrovati, 0, sizeof filetrovati);
  i = 0;
  DIR* stream = ::opendir(".");
  if (stream == nullptr) return;
  for (const char* extension : kExtensions) pass(stream, extension);
  pass(stream, nullptr);
  ::closedir(stream);
}

}  // namespace catalogue
