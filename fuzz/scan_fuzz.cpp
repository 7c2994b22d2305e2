// The directory scan over arbitrary names. The input is a list of entries
// separated by NUL bytes; the first byte of each picks what is created
// (a file of some size, a directory, a FIFO, a link to a file, a dangling
// link) and the rest is its name, '/' read as '_'.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "catalogue/catalogue.hpp"
#include "check.hpp"
#include "scratch_dir.hpp"

namespace {

using catalogue::filetrovati;
using catalogue::listblk;

enum Kind : int { kFile, kDirectory, kFifo, kLinkToFile, kDanglingLink, kKinds };

constexpr std::size_t kMaxEntries = 64;
constexpr std::size_t kMaxName = 255;
constexpr long kLinkedFileSize = 777;
// The patterns with an extension, in the order their groups are listed;
// names without a dot come last.
constexpr const char* kExtensions[] = {"1", "smc", "fig", "sfc"};
constexpr int kNoExtensionGroup = 4;

struct Created {
  Kind kind;
  long size;  // for regular files and links to them
};

// The group a name is listed in, or -1 when no pattern takes it.
int group_of(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return kNoExtensionGroup;
  for (int group = 0; group < kNoExtensionGroup; ++group)
    if (::strcasecmp(name.c_str() + dot + 1, kExtensions[group]) == 0) return group;
  return -1;
}

bool is_regular(Kind kind) {
  return kind == kFile || kind == kLinkToFile;
}

// The extensionless rule: a name not ending in 'A' or 'a' is left out when
// some entry has the same name ending in 'A' or 'a'.
bool extensionless_accepted(const std::string& name, const std::map<std::string, Created>& all) {
  const char last = name.back();
  if (last == 'A' || last == 'a') return true;
  std::string sibling = name;
  for (char replacement : {'A', 'a'}) {
    sibling.back() = replacement;
    if (all.count(sibling) != 0) return false;
  }
  return true;
}

bool expected_listed(const std::string& name, const Created& created,
                     const std::map<std::string, Created>& all) {
  if (name[0] == '.' || !is_regular(created.kind)) return false;
  const int group = group_of(name);
  if (group < 0) return false;
  return group != kNoExtensionGroup || extensionless_accepted(name, all);
}

void create(int directory, const std::string& name, Kind kind, long size) {
  switch (kind) {
    case kFile: {
      const int file =
          ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      FUZZ_REQUIRE(file >= 0);
      FUZZ_REQUIRE(::ftruncate(file, size) == 0);
      ::close(file);
      break;
    }
    case kDirectory:
      FUZZ_REQUIRE(::mkdirat(directory, name.c_str(), 0755) == 0);
      break;
    case kFifo:
      FUZZ_REQUIRE(::mkfifoat(directory, name.c_str(), 0644) == 0);
      break;
    case kLinkToFile:
      FUZZ_REQUIRE(::symlinkat("../linked", directory, name.c_str()) == 0);
      break;
    default:
      FUZZ_REQUIRE(::symlinkat("../missing", directory, name.c_str()) == 0);
      break;
  }
}

std::map<std::string, Created> create_entries(int directory, std::string_view input) {
  std::map<std::string, Created> all;
  while (!input.empty() && all.size() < kMaxEntries) {
    const std::size_t end = std::min(input.find('\0'), input.size());
    const std::string_view piece = input.substr(0, end);
    input.remove_prefix(std::min(end + 1, input.size()));
    if (piece.size() < 2) continue;
    const auto selector = static_cast<std::uint8_t>(piece[0]);
    std::string name(piece.substr(1, kMaxName));
    for (char& c : name) c = c == '/' ? '_' : c;
    if (name == "." || name == ".." || all.count(name) != 0) continue;
    const Kind kind = static_cast<Kind>(selector % kKinds);
    const long size = kind == kLinkToFile ? kLinkedFileSize : selector / kKinds;
    create(directory, name, kind, size);
    all[name] = {kind, size};
  }
  return all;
}

void check_entry(const listblk& entry) {
  const std::size_t shown = ::strnlen(entry.ff_name, sizeof entry.ff_name);
  FUZZ_REQUIRE(shown <= 12);
  FUZZ_REQUIRE(::strnlen(entry.ff_fullname, sizeof entry.ff_fullname) < sizeof entry.ff_fullname);
  // A short name of printable ASCII is shown as it is.
  const std::string_view full = entry.ff_fullname;
  bool plain = full.size() <= 12;
  for (char c : full) plain = plain && c >= 0x20 && c <= 0x7E;
  if (plain) FUZZ_REQUIRE(full == std::string_view(entry.ff_name, shown));
}

// Scans `directory`, going back to where the process was afterwards.
void scan_in(int directory) {
  const int previous = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FUZZ_REQUIRE(previous >= 0 && ::fchdir(directory) == 0);
  catalogue::trovafile();
  FUZZ_REQUIRE(::fchdir(previous) == 0);
  ::close(previous);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::empty_scratch_dir();
  const std::string root = fuzzing::scratch_dir();
  FUZZ_REQUIRE(::mkdir((root + "/roms").c_str(), 0755) == 0);
  const int linked = ::open((root + "/linked").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  FUZZ_REQUIRE(linked >= 0 && ::ftruncate(linked, kLinkedFileSize) == 0);
  ::close(linked);
  const int directory = ::open((root + "/roms").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FUZZ_REQUIRE(directory >= 0);

  const std::map<std::string, Created> all =
      create_entries(directory, std::string_view(reinterpret_cast<const char*>(data), size));
  const int descriptors = fuzzing::open_descriptor_count();
  scan_in(directory);
  FUZZ_REQUIRE(fuzzing::open_descriptor_count() == descriptors);
  ::close(directory);

  FUZZ_REQUIRE(catalogue::i >= 0 && catalogue::i <= catalogue::kCapacity);
  std::map<std::string, int> listed;
  int last_group = 0;
  for (int k = 0; k < catalogue::i; ++k) {
    const listblk& entry = filetrovati[k];
    check_entry(entry);
    const auto found = all.find(entry.ff_fullname);
    FUZZ_REQUIRE(found != all.end());
    FUZZ_REQUIRE(expected_listed(found->first, found->second, all));
    FUZZ_REQUIRE(entry.ff_fsize == found->second.size);
    FUZZ_REQUIRE(++listed[found->first] == 1);
    const int group = group_of(found->first);
    FUZZ_REQUIRE(group >= last_group);
    last_group = group;
  }
  for (const auto& [name, created] : all)
    FUZZ_REQUIRE(listed.count(name) == (expected_listed(name, created, all) ? 1u : 0u));
  if (catalogue::i < catalogue::kCapacity) {
    const listblk& unused = filetrovati[catalogue::i];
    FUZZ_REQUIRE(unused.ff_name[0] == '\0' && unused.ff_fullname[0] == '\0');
  }
  return 0;
}
