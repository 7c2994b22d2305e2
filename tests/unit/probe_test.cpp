// The title probe over crafted ROM images.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "console/console.hpp"
#include "support/fixtures.hpp"

namespace {

using testing_support::InDirectory;
using testing_support::TempDir;
using testing_support::write_file;

// A distinct 21-character title at each place a header can lie, so a result
// tells which offset was read.
const std::string k7FC0 = "FROM 07FC0 ABCDEFGHIJ";
const std::string k81C0 = "FROM 081C0 KLMNOPQRST";
const std::string kFFC0 = "FROM 0FFC0 UVWXYZabcd";
const std::string k101C0 = "FROM 101C0 efghijklmn";
// The title expected when the probe reads none at all, as for an empty file. It differs from "",
// which other short files give, so the two outcomes cannot be confused.
const std::string kPreset = "********************";
// The last title starts at 0x101C0; 64 more bytes leave room for its 21 characters and the extra
// one after them.
constexpr std::size_t kFullSize = 0x101C0 + 64;

using Head = std::array<std::uint8_t, 7>;

struct Patch {
  std::size_t offset;
  // A string rather than a char pointer, so a patch can carry NUL bytes when it is built with an
  // explicit length.
  std::string bytes;
};

// An image with the seven leading bytes, the four titles (each followed by
// more text, which the 21-character limit must leave out), the patches, and
// cut to `size` bytes.
std::string image(const Head& head, const std::vector<Patch>& patches = {},
                  std::size_t size = kFullSize) {
  // The filler occurs in no title, so a read from an unexpected offset cannot look like a right
  // answer.
  std::string bytes(kFullSize, '\xEE');
  std::copy(head.begin(), head.end(), bytes.begin());
  for (const Patch& patch : std::vector<Patch>{{0x7FC0, k7FC0 + "+"},
                                               {0x81C0, k81C0 + "+"},
                                               {0xFFC0, kFFC0 + "+"},
                                               {0x101C0, k101C0 + "+"}})
    bytes.replace(patch.offset, patch.bytes.size(), patch.bytes);
  // Applied after the titles so that a case can overwrite part of one. Replacing as many bytes as
  // are inserted keeps the later offsets in place.
  for (const Patch& patch : patches) bytes.replace(patch.offset, patch.bytes.size(), patch.bytes);
  // Cut last, because the patches above need the full length to land on. A size of 3 leaves only
  // the first three header bytes.
  bytes.resize(size);
  return bytes;
}

void catalogue_of(const std::vector<std::string>& names) {
  // Wipes the titles of the previous case too, so a probe that stores nothing leaves "" and not an
  // old title that might match.
  std::memset(catalogue::filetrovati, 0, sizeof catalogue::filetrovati);
  catalogue::i = static_cast<std::int16_t>(names.size());
  for (std::size_t k = 0; k < names.size(); ++k)
    std::strcpy(catalogue::filetrovati[k].ff_fullname, names[k].c_str());
}

std::vector<std::string> titles() {
  std::vector<std::string> result;
  // The title is read as a C string, so it stops at the first NUL: a stored "ABCDE\0FGH" comes
  // back as "ABCDE".
  for (int k = 0; k < catalogue::i; ++k) result.emplace_back(catalogue::filetrovati[k].ff_romname);
  return result;
}

// Writes the images as rom0, rom1... and probes them in that order.
std::vector<std::string> probe(const TempDir& dir, const std::vector<std::string>& images) {
  std::vector<std::string> names;
  for (std::size_t k = 0; k < images.size(); ++k) {
    names.push_back("rom" + std::to_string(k));
    write_file(dir / names.back(), images[k]);
  }
  // The catalogue holds bare names such as "rom0", which resolve against the working directory.
  InDirectory here(dir.path());
  catalogue_of(names);
  catalogue::trovanomi();
  return titles();
}

struct ProbeCase {
  const char* label;
  std::string rom;
  std::string title;
};

std::string first_byte(char byte, const std::string& title) {
  return byte + title.substr(1);
}

const Head kLoRom00 = {0x10, 0, 0, 0x00, 0, 0, 0x20};
const Head kRow80LoRom = {0x00, 0, 0, 0x80, 0, 0, 0x01};
const Head kOtherLoRom = {0x47, 0, 0x00, 0x01, 0, 0, 0x05};

// Byte 3 of the head picks the row, and bytes 0, 2 and 6 pick the offset within it. Only in row
// 0x00 / 0x45 does a bad first character lead to a second read at 0x101C0: kLoRom00 with '?' at
// 0x7FC0 gives k101C0. If the file ends before that second title, the first one stays, '?'
// included. The other rows keep whatever first byte they find. Among short files, "" and kPreset
// are separate outcomes: ending before the offset gives "" in row 0x8B but kPreset in the last
// row.
const ProbeCase kCases[] = {
    // Row 0x00 / 0x45.
    {"all zero", image({0, 0, 0, 0, 0, 0, 0}), k81C0},
    {"0x00 LoROM", image(kLoRom00), k7FC0},
    {"0x45 with G whatever byte 6", image({0x47, 0, 0, 0x45, 0, 0, 0x33}), k81C0},
    {"0x00 byte 6 is 0x80", image({0, 0, 0, 0x00, 0, 0, 0x80}), k81C0},
    {"bytes 4 and 5 pass through", image({0x10, 0, 0, 0x45, 0x00, 0x80, 0x01}), k7FC0},
    {"first byte 0x20 good", image(kLoRom00, {{0x7FC0, " "}}), first_byte(' ', k7FC0)},
    {"first byte 0x7E good", image(kLoRom00, {{0x7FC0, "~"}}), first_byte('~', k7FC0)},
    {"first byte 0x3F bad", image(kLoRom00, {{0x7FC0, "?"}}), k101C0},
    {"first byte 0x7F bad", image(kLoRom00, {{0x7FC0, "\x7F"}}), k101C0},
    {"first byte 0xC1 bad", image(kLoRom00, {{0x7FC0, "\xC1"}}), k101C0},
    {"first byte 0x1F bad", image(kLoRom00, {{0x7FC0, "\x1F"}}), k101C0},
    {"first byte NUL bad", image(kLoRom00, {{0x7FC0, std::string(1, '\0')}}), k101C0},
    {"bad byte at 0x81C0", image({0x47, 0, 0, 0x45, 0, 0, 0}, {{0x81C0, "\x05"}}), k101C0},
    {"bad byte and no second title", image(kLoRom00, {{0x7FC0, "?"}}, 0x7FC0 + 21),
     first_byte('?', k7FC0)},
    {"second read cut short", image(kLoRom00, {{0x7FC0, "?"}}, 0x101C0 + 4), k101C0.substr(0, 4)},
    // Row 0x80.
    {"0x80 byte 6 0x80", image({0x00, 0, 0, 0x80, 0, 0, 0x80}), k101C0},
    {"0x80 byte 6 0x00", image({0x10, 0, 0, 0x80, 0, 0, 0x00}), k101C0},
    {"0x80 with G", image({0x47, 0, 0, 0x80, 0, 0, 0x01}), k101C0},
    {"0x80 LoROM", image(kRow80LoRom), k7FC0},
    {"0x80 keeps a control first byte", image(kRow80LoRom, {{0x7FC0, "\x01"}}),
     first_byte('\x01', k7FC0)},
    {"0x80 keeps a '?' first byte", image(kRow80LoRom, {{0x7FC0, "?"}}), first_byte('?', k7FC0)},
    // Row 0x8B.
    {"0x8B whatever the rest", image({0x47, 0, 0xA9, 0x8B, 0, 0, 0x00}), k81C0},
    {"0x8B plain", image({0x10, 0, 0x00, 0x8B, 0, 0, 0x01}), k81C0},
    {"0x8B keeps a bad first byte", image({0, 0, 0, 0x8B, 0, 0, 0}, {{0x81C0, "?"}}),
     first_byte('?', k81C0)},
    // Any other byte 3.
    {"other byte 6 zero", image({0x47, 0, 0x00, 0x01, 0, 0, 0x00}), kFFC0},
    {"other byte 2 0xA9", image({0x00, 0, 0xA9, 0x01, 0, 0, 0x05}), kFFC0},
    {"other LoROM, byte 0 ignored", image(kOtherLoRom), k7FC0},
    {"other 0xFF", image({0x10, 0, 0x00, 0xFF, 0, 0, 0x05}), k7FC0},
    {"other keeps a bad first byte", image(kOtherLoRom, {{0x7FC0, "\x7F"}}),
     first_byte('\x7F', k7FC0)},
    // Titles as stored.
    {"line feed kept", image(kRow80LoRom, {{0x7FC0, "ABCD\nEFGH"}}), "ABCD\n"},
    {"NUL ends the title", image(kRow80LoRom, {{0x7FC0, std::string("ABCDE\0FGH", 9)}}), "ABCDE"},
    {"high bytes kept", image(kRow80LoRom, {{0x7FC0, "A\xB0\xC4\xFF"}}),
     "A\xB0\xC4\xFF" + k7FC0.substr(4)},
    // Short files.
    {"empty file", "", kPreset},
    {"three bytes", image({0x00, 0x00, 0x00, 0, 0, 0, 0}, {}, 3), kPreset},
    {"three bytes with 0xA9", image({0x00, 0x00, 0xA9, 0, 0, 0, 0}, {}, 3), kPreset},
    {"five bytes, row 0x00", image({0x10, 0, 0, 0x00, 0, 0, 0}, {}, 5), ""},
    {"six bytes, row 0x45", image({0x47, 0, 0, 0x45, 0, 0, 0}, {}, 6), ""},
    {"ends inside the title", image(kRow80LoRom, {}, 0x7FC0 + 10), k7FC0.substr(0, 10)},
    {"ends at the offset, row 0x80", image(kRow80LoRom, {}, 0x7FC0), ""},
    {"ends before the offset, row 0x8B", image({0, 0, 0, 0x8B, 0, 0, 0}, {}, 0x100), ""},
    {"ends before the offset, other row", image(kOtherLoRom, {}, 0x100), kPreset},
    {"ends inside the title, other row", image(kOtherLoRom, {}, 0x7FC0 + 3), "FRO"},
};

// Each case follows a file with a title of its own, which must never carry over.
TEST(Probe, ReadsTheTitleByTheHeaderLayout) {
  // The patch covers the first 12 characters of the title at 0x81C0, so the expected text is
  // "EARLIER FILE" followed by the remaining 9 characters of k81C0.
  const std::string before = image({0, 0, 0, 0x8B, 0, 0, 0}, {{0x81C0, "EARLIER FILE"}});
  for (const ProbeCase& test : kCases) {
    SCOPED_TRACE(test.label);
    TempDir dir;
    const std::vector<std::string> got = probe(dir, {before, test.rom});
    EXPECT_EQ(got[0], "EARLIER FILE" + k81C0.substr(12));
    EXPECT_EQ(got[1], test.title);
  }
}

// The count includes ".", ".." and the descriptor of the directory stream itself. These are the
// same on each call, so only the difference between two calls means anything.
int open_descriptors() {
  int count = 0;
  DIR* stream = ::opendir("/proc/self/fd");
  while (::readdir(stream) != nullptr) ++count;
  ::closedir(stream);
  return count;
}

// Each way a catalogued file can stop being a readable file before the probe
// reaches it; none may block, and the files around it keep their titles.
TEST(Probe, ReportsAFileThatCannotBeOpenedAndGoesOn) {
  // Each break runs after the file was written, so it first removes the regular file. Opening a
  // FIFO for reading normally waits for a writer, and none exists here, so a plain open would hang
  // the test; the link case shows that the file type must be judged through the link.
  const struct {
    const char* label;
    void (*replace)(const std::string& path);
  } kBreaks[] = {
      {"removed", [](const std::string& path) { ::unlink(path.c_str()); }},
      {"a directory now",
       [](const std::string& path) {
         ::unlink(path.c_str());
         ::mkdir(path.c_str(), 0755);
       }},
      {"a FIFO now",
       [](const std::string& path) {
         ::unlink(path.c_str());
         ::mkfifo(path.c_str(), 0644);
       }},
      {"a link to a FIFO now",
       [](const std::string& path) {
         ::unlink(path.c_str());
         ::mkfifo((path + ".fifo").c_str(), 0644);
         ::symlink((path + ".fifo").c_str(), path.c_str());
       }},
  };
  for (const auto& broken : kBreaks) {
    SCOPED_TRACE(broken.label);
    TempDir dir;
    write_file(dir / "first.smc", image(kRow80LoRom));
    write_file(dir / "Broken Game (E).smc", image(kRow80LoRom));
    write_file(dir / "last.smc", image({0, 0, 0, 0x8B, 0, 0, 0}));
    broken.replace(dir / "Broken Game (E).smc");
    InDirectory here(dir.path());
    console::reset();
    catalogue_of({"first.smc", "Broken Game (E).smc", "last.smc"});
    // Both counts are taken outside the output capture, which holds a descriptor of its own while
    // it runs. A higher second count means the probe left a file open.
    const int descriptors = open_descriptors();
    ::testing::internal::CaptureStdout();
    catalogue::trovanomi();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "errore in apertura del file Broken Game (E).smc \n");
    // The unopened file keeps the empty title from catalogue_of, not kPreset.
    EXPECT_EQ(titles(), (std::vector<std::string>{k7FC0, "", k81C0}));
    EXPECT_EQ(open_descriptors(), descriptors);
  }
}

TEST(Probe, OpensTheFullNameAndPrintsNothingForAnEmptyCatalogue) {
  TempDir dir;
  const std::string name = "Super Mario World (USA) [!].sfc";
  write_file(dir / name, image({0, 0, 0, 0x8B, 0, 0, 0}));
  InDirectory here(dir.path());
  catalogue::trovafile();
  ASSERT_EQ(catalogue::i, 1);
  ::testing::internal::CaptureStdout();
  catalogue::trovanomi();
  // Only the count is reset, so the entry stays in the array and its title can still be checked
  // below.
  catalogue::i = 0;
  catalogue::trovanomi();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(std::string(catalogue::filetrovati[0].ff_romname), k81C0);
}

}  // namespace
