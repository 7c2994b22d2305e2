// The least work the menu's start-up catalogue can do, as a yardstick: one
// pass over the directory with the same fstatat calls as the scan, then for
// each listed file one open, the seven leading bytes, one or two 21-byte
// titles at the fixed offsets and a close. Nothing is drawn; with -v a one-line
// summary shows that the work was done.
//
//   cartmenu_floor [-v] [DIRECTORY]
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kCapacity = 1000;
constexpr int kNameSize = 256;
constexpr int kLeadBytes = 7;
constexpr int kTitleLength = 21;
constexpr const char* kExtensions[] = {"1", "smc", "fig", "sfc"};

char listed_names[kCapacity][kNameSize];
int listed = 0;

bool special_type(unsigned char type) {
  return type == DT_DIR || type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK;
}

bool exists(int directory, const char* name) {
  struct stat status;
  return ::fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The extensionless rule costs up to two existence tests: the same name
// ending in 'A', then in 'a'.
bool kept_without_extension(int directory, const char* name) {
  const std::size_t length = std::strlen(name);
  char last = name[length - 1];
  if (last == 'A' || last == 'a') return true;
  char other[kNameSize];
  std::memcpy(other, name, length + 1);
  for (char ending : {'A', 'a'}) {
    other[length - 1] = ending;
    if (exists(directory, other)) return false;
  }
  return true;
}

bool listed_extension(const char* extension) {
  for (const char* listed_one : kExtensions)
    if (::strcasecmp(extension, listed_one) == 0) return true;
  return false;
}

bool regular_file(int directory, const char* name) {
  struct stat status;
  return ::fstatat(directory, name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

void scan(DIR* stream) {
  const int directory = ::dirfd(stream);
  while (listed < kCapacity) {
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) return;
    if (entry->d_name[0] == '.' || special_type(entry->d_type)) continue;
    const char* dot = std::strrchr(entry->d_name, '.');
    if (dot != nullptr && !listed_extension(dot + 1)) continue;
    if (!regular_file(directory, entry->d_name)) continue;
    if (dot == nullptr && !kept_without_extension(directory, entry->d_name)) continue;
    std::snprintf(listed_names[listed], kNameSize, "%s", entry->d_name);
    listed += 1;
  }
}

// Byte k of the lead, or -1 past the end of a short file.
struct Lead {
  unsigned char bytes[kLeadBytes];
  ssize_t length;
  int operator[](int k) const { return k < length ? bytes[k] : -1; }
};

// Where the title is read first, and whether a bad first character sends
// the read to the HiROM copier-header place.
struct TitleReads {
  off_t first;
  bool again_when_bad;
};

constexpr off_t kLoRom = 0x7FC0, kLoRomCopier = 0x81C0, kHiRom = 0xFFC0, kHiRomCopier = 0x101C0;

TitleReads title_reads(const Lead& lead) {
  const bool copier = lead[6] == 0x00 || lead[6] == 0x80 || lead[0] == 0x47;
  switch (lead[3]) {
    case 0x00:
    case 0x45:
      return {copier ? kLoRomCopier : kLoRom, true};
    case 0x80:
      return {copier ? kHiRomCopier : kLoRom, false};
    case 0x8B:
      return {kLoRomCopier, false};
    default:
      return {lead[6] == 0x00 || lead[2] == 0xA9 ? kHiRom : kLoRom, false};
  }
}

bool bad_title(const char* title, ssize_t length) {
  const signed char first = static_cast<signed char>(title[0]);
  return length <= 0 || first < 0x20 || first > 0x7E || first == '?';
}

long titles_read = 0;
long title_bytes = 0;

ssize_t read_title(int descriptor, off_t offset, char (&title)[kTitleLength]) {
  const ssize_t length = ::pread(descriptor, title, kTitleLength, offset);
  titles_read += 1;
  title_bytes += length > 0 ? length : 0;
  return length;
}

void probe(const char* name) {
  const int descriptor = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return;
  Lead lead{};
  lead.length = ::read(descriptor, lead.bytes, kLeadBytes);
  const TitleReads reads = title_reads(lead);
  char title[kTitleLength];
  const ssize_t length = read_title(descriptor, reads.first, title);
  if (reads.again_when_bad && bad_title(title, length)) read_title(descriptor, kHiRomCopier, title);
  ::close(descriptor);
}

}  // namespace

int main(int argc, char** argv) {
  const bool verbose = argc > 1 && std::strcmp(argv[1], "-v") == 0;
  const char* directory = argc > (verbose ? 2 : 1) ? argv[verbose ? 2 : 1] : ".";
  if (::chdir(directory) != 0) {
    std::perror(directory);
    return 1;
  }
  DIR* stream = ::opendir(".");
  if (stream == nullptr) return 1;
  scan(stream);
  ::closedir(stream);
  for (int k = 0; k < listed; ++k) probe(listed_names[k]);
  if (verbose)
    std::printf("%d files, %ld titles read, %ld title bytes\n", listed, titles_read, title_bytes);
  return 0;
}
