// The directory scan over real temporary directories.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "console/cp437.hpp"
#include "support/fixtures.hpp"

namespace {

using testing_support::InDirectory;
using testing_support::TempDir;
using testing_support::write_file;

enum class Kind { file, directory, fifo, link_to_file, link_to_directory, link_to_fifo, dangling };

struct Entry {
  Kind kind;
  std::string name;
};

// The ASSERT macros need a function that returns void. A failure here ends only this function: it
// is recorded against the test, but the caller goes on.
void make(const TempDir& dir, const Entry& entry) {
  const std::string path = dir / entry.name;
  switch (entry.kind) {
    case Kind::file:
      write_file(path, "rom");
      break;
    case Kind::directory:
      ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
      break;
    case Kind::fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
      break;
    case Kind::link_to_file:
      // Seven bytes, while the link text "target.dat" has ten, so a size of 7 in the catalogue
      // shows that the link was followed. The target itself matches no pattern and is not listed.
      write_file(dir / "target.dat", "seven b");
      ASSERT_EQ(::symlink("target.dat", path.c_str()), 0) << path;
      break;
    case Kind::link_to_directory:
      ::mkdir((dir / "target.dir").c_str(), 0755);
      ASSERT_EQ(::symlink("target.dir", path.c_str()), 0) << path;
      break;
    case Kind::link_to_fifo:
      ::mkfifo((dir / "target.fifo").c_str(), 0644);
      ASSERT_EQ(::symlink("target.fifo", path.c_str()), 0) << path;
      break;
    case Kind::dangling:
      ASSERT_EQ(::symlink("nowhere", path.c_str()), 0) << path;
      break;
  }
}

// The names of `dir` in the order the directory lists them.
std::vector<std::string> directory_order(const TempDir& dir) {
  // "." and ".." are in here too, which does no harm because the list is only searched for
  // positions. readdir() promises no sorted order, so the tests cannot write the order down.
  std::vector<std::string> names;
  DIR* stream = ::opendir(dir.path().c_str());
  while (const dirent* entry = ::readdir(stream)) names.emplace_back(entry->d_name);
  ::closedir(stream);
  return names;
}

// The groups one after another, each group in directory order.
std::vector<std::string> expected_catalogue(const TempDir& dir,
                                            const std::vector<std::vector<std::string>>& groups) {
  const std::vector<std::string> order = directory_order(dir);
  std::vector<std::string> result;
  for (std::vector<std::string> group : groups) {
    // Compares positions, not spelling: with a directory order of "..", "B", ".", "A" the group
    // {A, B} becomes {B, A}. A name missing from the directory gets the end position and sorts
    // last.
    std::sort(group.begin(), group.end(), [&](const std::string& a, const std::string& b) {
      return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
    });
    result.insert(result.end(), group.begin(), group.end());
  }
  return result;
}

// Runs the scan with `dir` as the current directory, since trovafile() takes no path, and copies
// the full names out of the shared catalogue. The next scan refills that catalogue, so checks on
// its other fields must come before it.
std::vector<std::string> scanned(const TempDir& dir) {
  InDirectory here(dir.path());
  catalogue::trovafile();
  std::vector<std::string> names;
  for (int k = 0; k < catalogue::i; ++k) names.emplace_back(catalogue::filetrovati[k].ff_fullname);
  return names;
}

// Within a group of `listed` the names may stand in any order, since expected_catalogue() sorts
// them. The order of the groups themselves is part of what is checked.
struct ScanCase {
  const char* label;
  std::vector<Entry> entries;
  // What is listed: one group per pattern that lists something, in pattern order.
  std::vector<std::vector<std::string>> listed;
};

Entry file(const char* name) {
  return {Kind::file, name};
}

// The groups run .1, .smc, .fig, .sfc, then names without a dot. A dotless name that does not end
// in A or a is dropped when the same name ending in A or a exists, even as a directory or dangling
// link that is not listed itself. So GAMEB goes when GAMEA is there, but NOEXT stays because
// neither NOEXA nor NOEXa exists.
const ScanCase kScanCases[] = {
    {"empty directory", {}, {}},
    {"only the A of a family", {file("GAMEA"), file("GAMEB"), file("GAMEC")}, {{"GAMEA"}}},
    {"family without A", {file("GAMEB"), file("GAMEC")}, {{"GAMEB", "GAMEC"}}},
    {"single letters", {file("A"), file("B")}, {{"A"}}},
    // Only the last character is replaced: GAMEc looks for GAMEA and GAMEa.
    {"lower-case a counts", {file("gamea"), file("gameb"), file("GAMEc")}, {{"gamea", "GAMEc"}}},
    {"either case of the sibling",
     {file("gameA"), file("gameb"), file("GAMEa"), file("GAMEB")},
     {{"gameA", "GAMEa"}}},
    {"directory as the A", {{Kind::directory, "GAMEA"}, file("GAMEB")}, {}},
    {"dangling link as the A", {{Kind::dangling, "GAMEA"}, file("GAMEB")}, {}},
    {"only extension 1", {file("GAME.1"), file("GAME.2"), file("GAME.10")}, {{"GAME.1"}}},
    {"smc before sfc", {file("GAME.SFC"), file("GAME.SMC")}, {{"GAME.SMC"}, {"GAME.SFC"}}},
    {"pattern order before name order",
     {file("A.SFC"), file("Z.SMC"), file("M.FIG"), file("B.1"), file("NOEXT")},
     {{"B.1"}, {"Z.SMC"}, {"M.FIG"}, {"A.SFC"}, {"NOEXT"}}},
    {"extensions in any case",
     {file("GAME.SMC"), file("game.smc"), file("Game.Smc"), file("x.sFc"), file("y.FIG")},
     {{"GAME.SMC", "game.smc", "Game.Smc"}, {"y.FIG"}, {"x.sFc"}}},
    {"extension after the last dot",
     {file("a.b.smc"), file("game.smc.bak"), file("GAME."), file("game.smcx"), file("x.zip")},
     {{"a.b.smc"}}},
    {"special files never listed",
     {{Kind::directory, "X.SMC"},
      {Kind::fifo, "F.SMC"},
      {Kind::fifo, "FIFO"},
      {Kind::directory, "DIRB"},
      {Kind::link_to_directory, "L.SFC"},
      {Kind::link_to_fifo, "P.FIG"},
      {Kind::dangling, "D.SMC"},
      file("R.SMC")},
     {{"R.SMC"}}},
    {"hidden files never listed",
     {file(".GAME.SMC"), file(".GAMEA"), file(".1"), file(".smc"), file("SEEN.SMC")},
     {{"SEEN.SMC"}}},
    {"link to a file listed", {{Kind::link_to_file, "LINK.SMC"}}, {{"LINK.SMC"}}},
};

TEST(Scan, ListsByThePatternRules) {
  for (const ScanCase& test : kScanCases) {
    SCOPED_TRACE(test.label);
    // A new directory for each case, so that no entry can act as the A of a name in the next.
    TempDir dir;
    for (const Entry& entry : test.entries) make(dir, entry);
    EXPECT_EQ(scanned(dir), expected_catalogue(dir, test.listed));
  }
}

TEST(Scan, RecordsSizesAndLeavesTitlesAndTheRestEmpty) {
  TempDir dir;
  write_file(dir / "EMPTY.SMC", "");
  write_file(dir / "BIG.SFC", std::string(70000, 'x'));
  make(dir, {Kind::link_to_file, "LINK.FIG"});
  // A mode that forbids reading does not keep a file out: the scan opens nothing.
  write_file(dir / "LOCKED.1", "12345");
  ::chmod((dir / "LOCKED.1").c_str(), 0);
  // A previous, longer catalogue leaves nothing behind.
  for (int k = 0; k < 5; ++k) write_file(dir / ("old" + std::to_string(k) + ".smc"), "");
  // Fills nine entries, the four above and the five old ones. Only the effect on the shared
  // catalogue matters, so the result is dropped.
  scanned(dir);
  for (int k = 0; k < 5; ++k) ::unlink((dir / ("old" + std::to_string(k) + ".smc")).c_str());

  ASSERT_EQ(scanned(dir),
            (std::vector<std::string>{"LOCKED.1", "EMPTY.SMC", "LINK.FIG", "BIG.SFC"}));
  const long sizes[] = {5, 0, 7, 70000};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(catalogue::filetrovati[k].ff_fsize, sizes[k]);
    EXPECT_STREQ(catalogue::filetrovati[k].ff_romname, "");
  }
  // Goes byte by byte from the fifth entry to the end of the array, padding included. The first
  // scan reached entries 4 to 8, so leftovers of the old files would show up here.
  const char* bytes = reinterpret_cast<const char*>(&catalogue::filetrovati[4]);
  EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(catalogue::listblk) * (catalogue::kCapacity - 4),
                          [](char byte) { return byte == 0; }));
}

// Gives one CP437 byte per character, so seven of U+00E9 take seven bytes here but fourteen in the
// UTF-8 file name. A negative code has no such byte and becomes '?'.
std::string codes_of(char32_t character, int count) {
  const int code = console::cp437_from_unicode(character);
  return std::string(static_cast<std::size_t>(count), code < 0 ? '?' : static_cast<char>(code));
}

// Up to twelve characters are shown unchanged. In a longer name the last extension stays whole,
// '~' goes before it, and the start of the name fills the rest: "with.dots.inside.1" keeps ".1",
// which leaves 12 - 2 - 1 = 9 characters, "with.dots".
TEST(Scan, ShowsLongNamesInTwelveColumns) {
  const struct {
    std::string on_disk;
    std::string shown;
  } kNames[] = {
      {"Super Mario World.sfc", "Super M~.sfc"},
      {"ABCDEFGH.SMC", "ABCDEFGH.SMC"},
      {"ABCDEFGHI.SMC", "ABCDEFG~.SMC"},
      {"x.y.z.long.1", "x.y.z.long.1"},
      {"with.dots.inside.1", "with.dots~.1"},
      {"Averyveryverylongname", "Averyveryve~"},
      {"tab\there and more.smc", "tab\ther~.smc"},
      // Counted in characters, not bytes: nine two-byte letters and ".fig".
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9.fig",
       codes_of(U'\u00e9', 7) + "~.fig"},
      {"\u00e9\u00e9\u00e9.fig", codes_of(U'\u00e9', 3) + ".fig"},
  };
  TempDir dir;
  for (const auto& name : kNames) {
    SCOPED_TRACE(name.on_disk);
    write_file(dir / name.on_disk, "");
    // The full name must come back uncut and alone, since entry 0 is read next. That is why each
    // pass ends by removing its file.
    ASSERT_EQ(scanned(dir), std::vector<std::string>{name.on_disk});
    EXPECT_EQ(std::string(catalogue::filetrovati[0].ff_name), name.shown);
    ::unlink((dir / name.on_disk).c_str());
  }
}

TEST(Scan, KeepsTheLongestLinuxName) {
  TempDir dir;
  // 251 + 4 = 255 bytes, the usual limit for one file name on Linux.
  const std::string longest = std::string(251, 'n') + ".smc";
  write_file(dir / longest, "");
  ASSERT_EQ(scanned(dir), std::vector<std::string>{longest});
  EXPECT_EQ(std::string(catalogue::filetrovati[0].ff_name), "nnnnnnn~.smc");
}

TEST(Scan, StopsQuietlyAtOneThousandEntries) {
  TempDir dir;
  std::vector<std::string> smc;
  for (int k = 0; k < catalogue::kCapacity + 3; ++k) {
    smc.push_back("rom" + std::to_string(k) + ".smc");
    write_file(dir / smc.back(), "");
  }
  write_file(dir / "LATER.SFC", "");
  write_file(dir / "NOEXT", "");
  // Sorted before the cut, so the three names lost are the last in directory order, not the last
  // created.
  std::vector<std::string> first = expected_catalogue(dir, {smc});
  first.resize(catalogue::kCapacity);
  EXPECT_EQ(scanned(dir), first);
  EXPECT_EQ(catalogue::i, catalogue::kCapacity);
}

// The thousand are the first of the catalogue's order, wherever the
// directory keeps the files of the earlier patterns.
TEST(Scan, KeepsTheEarlierPatternsWhenMoreThanAThousandQualify) {
  TempDir dir;
  std::vector<std::string> groups[3];
  for (int k = 0; k < catalogue::kCapacity + 20; ++k) {
    // Of every fifty files one gets .1, one .fig and the rest .sfc. With a capacity of 1000 that
    // makes 21, 20 and 979 files. rom1007.1 is created after more than a thousand others and must
    // still be listed.
    const int group = k % 50 == 7 ? 0 : k % 50 == 31 ? 1 : 2;
    static constexpr const char* kExtensions[] = {".1", ".fig", ".sfc"};
    groups[group].push_back("rom" + std::to_string(k) + kExtensions[group]);
    write_file(dir / groups[group].back(), "");
  }
  std::vector<std::string> first = expected_catalogue(dir, {groups[0], groups[1], groups[2]});
  // The twenty names cut off are all .sfc, as that group comes last.
  first.resize(catalogue::kCapacity);
  EXPECT_EQ(scanned(dir), first);
}

}  // namespace
