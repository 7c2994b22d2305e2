// Files that only look like ROM images, and images at the edges: the scan
// lists regular files alone and opens nothing else, the probe copes with a
// file it cannot open, an empty one and a huge one, and the catalogue stops
// at its capacity.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "e2e/hard_cases.hpp"
#include "e2e/menu_session.hpp"

namespace e2e {
namespace {

constexpr long kGiB = 1L << 30;

// An image of `size` bytes that holds only its header and title; the rest
// is a hole, so even a huge one costs no disk space.
void write_sparse_image(const std::string& path, std::string_view title, long size) {
  const std::string image = lorom_image(title);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  constexpr long kTitleAt = 0x7FC0;
  EXPECT_EQ(::pwrite(fd, image.data(), 7, 0), 7);
  EXPECT_EQ(::pwrite(fd, image.data() + kTitleAt, 21, kTitleAt), 21);
  EXPECT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// Makes `path` a file that the scan lists but no open() can read, or says
// why this system offers none.
std::string make_unreadable(const std::string& path) {
  if (::geteuid() != 0) {
    write_file(path, lorom_image("LOCKED"));
    ::chmod(path.c_str(), 0);
    return "";
  }
  // Root reads any file whatever its mode, but not a write-only kernel
  // setting: a link to one is a regular file that open() refuses.
  constexpr const char* kWriteOnly = "/proc/sys/vm/drop_caches";
  struct stat status;
  if (::stat(kWriteOnly, &status) != 0 || !S_ISREG(status.st_mode))
    return std::string("no file that root cannot read here (") + kWriteOnly + " is missing)";
  const int fd = ::open(kWriteOnly, O_RDONLY);
  if (fd >= 0) {
    ::close(fd);
    return std::string("no file that root cannot read here (") + kWriteOnly + " opens)";
  }
  return ::symlink(kWriteOnly, path.c_str()) == 0 ? "" : std::strerror(errno);
}

// ---- Special files named like ROM images ----

// Makes the special file, or says why it cannot be made here.
using Maker = std::string (*)(const std::string& path);

std::string failure(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

struct SpecialFile {
  const char* label;
  const char* name;
  Maker make;
};

const SpecialFile kSpecialFiles[] = {
    {"Fifo", "pipe.smc",
     [](const std::string& path) {
       return ::mkfifo(path.c_str(), 0644) == 0 ? "" : failure("mkfifo");
     }},
    {"ExtensionlessFifo", "PIPEA",
     [](const std::string& path) {
       return ::mkfifo(path.c_str(), 0644) == 0 ? "" : failure("mkfifo");
     }},
    {"Socket", "socket.sfc",
     [](const std::string& path) {
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       if (path.size() >= sizeof address.sun_path) return std::string("socket path too long");
       std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
       const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
       const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
       const std::string why = bound ? "" : failure("bind");
       ::close(fd);
       return why;
     }},
    {"DeviceNode", "device.fig",
     [](const std::string& path) {
       // /dev/null's numbers: harmless even if something did open it.
       return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0
                  ? ""
                  : failure("no device node can be made here (mknod)");
     }},
    {"DanglingSymlink", "gone.smc",
     [](const std::string& path) {
       return ::symlink("nowhere.smc", path.c_str()) == 0 ? "" : failure("symlink");
     }},
    {"SymlinkLoop", "loop.sfc",
     [](const std::string& path) {
       return ::symlink("loop.sfc", path.c_str()) == 0 ? "" : failure("symlink");
     }},
    {"Directory", "folder.fig",
     [](const std::string& path) {
       return ::mkdir(path.c_str(), 0755) == 0 ? "" : failure("mkdir");
     }},
};

class SpecialFileLikeARom : public ::testing::TestWithParam<SpecialFile> {};

TEST_P(SpecialFileLikeARom, IsNeitherListedNorOpened) {
  TempDir roms;
  write_roms(roms, five_roms());
  const std::string why_not = GetParam().make(roms / GetParam().name);
  if (!why_not.empty()) GTEST_SKIP() << why_not;

  Tmux tmux(menu_in(roms.path(), " > out.txt"));
  ASSERT_TRUE(menu_comes(tmux));  // a special file opened for reading could hang here
  const TermScreen screen = tmux.last();
  for (int row = 1; row <= 5; ++row)
    EXPECT_EQ(screen.text(1, row, 34), entry_text(five_roms()[static_cast<std::size_t>(row - 1)]))
        << screen.dump();
  for (int row = 6; row <= 7; ++row)
    EXPECT_EQ(screen.text(1, row, 35), spaces(35)) << screen.dump();
  tmux.keys({"q"});
  ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
  EXPECT_EQ(tmux.exit_status(), 0);
  EXPECT_EQ(read_file(roms / "out.txt"), kFarewell);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileLikeARom, ::testing::ValuesIn(kSpecialFiles),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Images the probe has to cope with ----

TEST(ProbeOnOddImages, UnreadableEmptyAndHugeFilesLeaveTheOthersTitled) {
  TempDir roms;
  // One file in each group, so the rows are fixed.
  write_file(roms / "quest.1", lorom_image("PIXEL QUEST"));
  const std::string why_not = make_unreadable(roms / "locked.smc");
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  write_file(roms / "empty.fig", "");
  write_sparse_image(roms / "huge.sfc", "SPARSE GIANT", kGiB);
  write_file(roms / "STARSHPA", lorom_image("STARSHIP ALPHA"));

  Tmux tmux(menu_in(roms.path(), " > out.txt"));
  ASSERT_TRUE(menu_comes(tmux));
  // The empty file reads as end of file from its first byte: the title is
  // the twenty-asterisk preset that such a header selects.
  const std::vector<Rom> rows = {{"quest.1", "PIXEL QUEST"},
                                 {"locked.smc", ""},
                                 {"empty.fig", "********************"},
                                 {"huge.sfc", "SPARSE GIANT"},
                                 {"STARSHPA", "STARSHIP ALPHA"}};
  for (std::size_t k = 0; k < rows.size(); ++k)
    EXPECT_EQ(tmux.last().text(1, static_cast<int>(k) + 1, 34), entry_text(rows[k]))
        << tmux.last().dump();

  tmux.keys({"w"});
  ASSERT_TRUE(tmux.wait_for_text("CREATED FILE LISTA.TXT")) << tmux.dump();
  const std::string report = read_file(roms / "lista.txt");
  EXPECT_NE(report.find("    huge.sfc           SPARSE GIANT 1073741824 \r\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("   empty.fig   ******************** 0 \r\n"), std::string::npos) << report;
  tmux.keys({"x", "q"});
  ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
  EXPECT_EQ(read_file(roms / "out.txt"),
            "errore in apertura del file locked.smc \n" + std::string(kFarewell));
}

TEST(ProbeOnOddImages, FifteenHundredImagesListTheFirstThousand) {
  TempDir roms;
  for (int k = 0; k < 1500; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "r%04d.smc", k);
    write_sparse_image(roms / name, name, 0x8000);
  }
  Tmux tmux(menu_in(roms.path(), " > out.txt"));
  ASSERT_TRUE(menu_comes(tmux));

  tmux.keys({"w"});
  ASSERT_TRUE(tmux.wait_for_text("CREATED FILE LISTA.TXT")) << tmux.dump();
  const std::string report = read_file(roms / "lista.txt");
  std::size_t entries = 0;
  for (std::size_t at = 0; (at = report.find(" 32768 \r\n", at)) != std::string::npos; ++at)
    ++entries;
  EXPECT_EQ(entries, 1000u);
  EXPECT_NE(report.find("\r\n Number of ROMS found 1000 \r\n"), std::string::npos) << report;

  // Past the end of the list: the last entry alone on the top row.
  tmux.keys({"x"});
  tmux.keys({"-N", "1100", "Down"});
  const auto last_alone = [](const TermScreen& s) {
    for (int row = 2; row <= 7; ++row)
      if (s.text(1, row, 35) != spaces(35)) return false;
    return menu_drawn(s) && s.text(1, 1, 12).ends_with(".smc") &&
           s.text(14, 1, 21).ends_with(".smc");
  };
  ASSERT_TRUE(comes(tmux, last_alone, "the last entry alone"));
  tmux.keys({"Up"});
  ASSERT_TRUE(comes(
      tmux, [](const TermScreen& s) { return s.text(9, 2, 4) == ".smc"; }, "the entry before it"));
  tmux.keys({"q"});
  ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
  EXPECT_EQ(tmux.exit_status(), 0);
  EXPECT_EQ(read_file(roms / "out.txt"), kFarewell);
}

}  // namespace
}  // namespace e2e
