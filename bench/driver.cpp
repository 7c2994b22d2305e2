// The menu's benchmarks: start-up to the first complete screen and quit
// against the floor program, per-file cost, peak memory, and the bytes each
// key sends to the terminal against the cells it really changes.
//
//   cartmenu_bench --menu CARTMENU --floor CARTMENU_FLOOR --base DIR
//                  [--sparse] [--runs N] [--cold N]
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "pty_session.hpp"
#include "rom_images.hpp"
#include "screen_changes.hpp"

namespace {

using bench::Finished;
using bench::Milliseconds;

constexpr long kMiB = 1L << 20;

// The baseline: print_start_up subtracts this set's medians from the others' to get the cost per
// file.
constexpr bench::ImageSet kEmpty{"empty", 0, 0, 0, false};
constexpr bench::ImageSet kMixed{"mixed-1to4MiB", 1000, 1 * kMiB, 4 * kMiB, true};
constexpr bench::ImageSet kSmall{"small-32KiB", 1000, 32 * 1024, 32 * 1024, false};
constexpr bench::ImageSet kLarge{"large-4MiB", 1000, 4 * kMiB, 4 * kMiB, false};
// The order counts. benchmark keeps its results in this order, the trial run and print_start_up
// take the first as the empty directory, and measure_keys gets the directory of the second.
constexpr const bench::ImageSet* kSets[] = {&kEmpty, &kMixed, &kSmall, &kLarge};

struct Options {
  std::string menu;
  std::string floor;
  std::string base;
  bench::Storage storage = bench::Storage::real;
  int runs = 15;
  int cold_runs = 0;
  bool menu_shows_screen = true;  // false: only the floor and the in-memory model are measured
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: cartmenu_bench --menu CARTMENU --floor CARTMENU_FLOOR --base DIR"
               " [--sparse] [--runs N] [--cold N]\n");
  std::exit(2);
}

// realpath with a null buffer allocates the result, so it is copied into a string and freed here.
// A path that does not resolve ends the run before any image is made.
std::string absolute(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) throw std::runtime_error("no such program: " + path);
  std::string result = resolved;
  std::free(resolved);
  return result;
}

Options parse(int argc, char** argv) {
  Options options;
  for (int k = 1; k < argc; ++k) {
    const std::string flag = argv[k];
    // A flag that needs a value but comes last matches no branch below and ends in usage(), so ++k
    // cannot step past the arguments.
    const bool has_value = k + 1 < argc;
    if (flag == "--sparse") {
      options.storage = bench::Storage::sparse;
    } else if (flag == "--menu" && has_value) {
      options.menu = argv[++k];
    } else if (flag == "--floor" && has_value) {
      options.floor = argv[++k];
    } else if (flag == "--base" && has_value) {
      options.base = argv[++k];
    } else if (flag == "--runs" && has_value) {
      // atoi gives 0 for text that is no number, so "--runs x" means one run and "--cold x" means
      // none.
      options.runs = std::max(1, std::atoi(argv[++k]));
    } else if (flag == "--cold" && has_value) {
      options.cold_runs = std::max(0, std::atoi(argv[++k]));
    } else {
      usage();
    }
  }
  if (options.menu.empty() || options.floor.empty() || options.base.empty()) usage();
  // The programs run in the image directories, so relative paths would miss.
  for (std::string* path : {&options.menu, &options.floor}) *path = absolute(*path);
  return options;
}

// ---- Start-up ---------------------------------------------------------------

// The text of terminal output with its control sequences left out.
std::string plain_text(const std::string& output) {
  std::string text;
  for (std::size_t at = 0; at < output.size(); ++at) {
    if (output[at] != '\033' || at + 1 >= output.size()) {
      text += output[at];
      continue;
    }
    // Stepping onto the kind byte already drops a two-byte sequence such as ESC 7; the branches
    // skip what longer ones add.
    const char kind = output[++at];
    // In "\033[1;5HNTSC" the loop skips "1;5", the step after it lands on 'H', and the for loop's
    // own ++at moves on to 'N', leaving "NTSC".
    if (kind == '[') {
      while (at + 1 < output.size() && (output[at + 1] < 0x40 || output[at + 1] > 0x7E)) ++at;
      ++at;  // the final byte
    } else if (kind == '(' || kind == ')') {
      ++at;  // the character set's name
    }
  }
  return text;
}

// The options panel's last item is on row 24 and is drawn after the list
// panel; once its value is out, the whole first screen is.
bool first_screen_drawn(const std::string& output) {
  // The whole output is stripped again on each call, so a sequence or word split between two reads
  // is matched once its rest has arrived.
  const std::string text = plain_text(output);
  const std::size_t last_item = text.find("NTSC");
  return text.find("This--") != std::string::npos && last_item != std::string::npos &&
         text.find("OFF", last_item) != std::string::npos;
}

struct MenuStart {
  bool drawn = false;
  double screen_seconds = 0;     // fork to the first complete screen
  bool quit_typed_ahead = true;  // the 'q' typed during start-up was kept
  Finished finished;             // fork to exit, after 'q'
  std::string output;
};

// Types 'q' as soon as the menu has written anything, then waits for the screen and for the end of
// the program. Both waits share one output string, so a screen that came with the first bytes is
// recognised without another read.
MenuStart start_and_quit(const std::string& menu, const std::string& directory) {
  MenuStart start;
  bench::PtySession session(menu, directory);
  // Its first output shows that the menu owns the terminal; a key typed
  // from then on waits for the key loop, which starts after the first screen.
  const auto anything = [](const std::string& output) { return !output.empty(); };
  if (session.read_until(start.output, anything, Milliseconds(10000))) session.send("q");
  start.drawn = session.read_until(start.output, first_screen_drawn, Milliseconds(10000));
  start.screen_seconds = bench::seconds_between(session.started(), bench::Clock::now());
  std::string rest;
  // A menu without a complete screen gets one second to end instead of ten before finish() kills
  // it.
  start.finished = session.finish(Milliseconds(start.drawn ? 10000 : 1000), &rest);
  start.output += rest;
  // A kept 'q' ends the menu with status 0 in time; a kill at the limit or another status clears
  // the flag.
  start.quit_typed_ahead = start.finished.exited_cleanly;
  return start;
}

struct Samples {
  std::vector<double> values;
  void add(double value) { values.push_back(value); }
  // Sorts a copy, so the samples keep their order. An even count takes the upper of the two middle
  // values: 1, 2, 3, 4 gives index 2, which is 3. No samples give 0.
  double median() const {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[sorted.size() / 2];
  }
  double least() const {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
  }
};

// The results of one image set. floor gains a value in each kept run, menu and screen only
// together and only from runs that drew and quit, so they can hold fewer.
struct SetTimes {
  const bench::ImageSet* set = nullptr;
  std::string directory;
  Samples floor;
  Samples menu;
  Samples screen;
  long menu_rss_kib = 0;
  long floor_rss_kib = 0;
  int lost_quits = 0;
};

// sync comes first because the kernel drops only clean pages; dirty ones would stay cached.
// benchmark also uses the result to learn whether cold runs are possible.
bool drop_caches() {
  ::sync();
  std::FILE* control = std::fopen("/proc/sys/vm/drop_caches", "w");
  if (control == nullptr) return false;
  const bool written = std::fputs("3\n", control) >= 0;
  // fputs only fills the stdio buffer; the write reaches the kernel in fclose, whose result
  // therefore matters. It stands first in the && so the file is closed even after a failed fputs.
  return std::fclose(control) == 0 && written;
}

SetTimes times_for(const bench::ImageSet* set, const std::string& directory) {
  SetTimes times;
  times.set = set;
  times.directory = directory;
  return times;
}

// One run of the floor and one of the menu; a cold run drops the page cache
// before each.
void time_once(const Options& options, SetTimes& times, bool keep, bool cold = false) {
  if (cold) drop_caches();
  const Finished floor = bench::run_plain(options.floor, {}, times.directory);
  if (!floor.exited_cleanly)
    throw std::runtime_error("the floor program failed in " + times.directory);
  if (keep) {
    times.floor.add(floor.seconds);
    times.floor_rss_kib = std::max(times.floor_rss_kib, floor.peak_rss_kib);
  }
  if (!options.menu_shows_screen) return;
  // The floor has just read the same directory and file heads, which would leave the menu a warm
  // cache.
  if (cold) drop_caches();
  const MenuStart menu = start_and_quit(options.menu, times.directory);
  if (!keep) return;
  // A run whose 'q' was lost ended by the driver's time-out: not a timing.
  if (!menu.drawn || !menu.quit_typed_ahead) {
    times.lost_quits += 1;
    return;
  }
  times.menu.add(menu.finished.seconds);
  times.screen.add(menu.screen_seconds);
  times.menu_rss_kib = std::max(times.menu_rss_kib, menu.finished.peak_rss_kib);
}

double milliseconds(double seconds) {
  return seconds * 1000;
}

void print_start_up(const char* heading, const std::vector<SetTimes>& all) {
  std::printf("\n%s\n", heading);
  std::printf("%-15s %5s %15s %15s %15s %7s %9s %9s\n", "directory", "files", "floor ms", "menu ms",
              "to screen ms", "ratio", "menu RSS", "floor RSS");
  std::printf("%-15s %5s %15s %15s %15s %7s %9s %9s\n", "", "", "median (min)", "median (min)",
              "median (min)", "", "KiB", "KiB");
  for (const SetTimes& times : all) {
    if (times.menu.values.empty()) {
      std::printf("%-15s %5d %7.2f (%5.2f) %15s\n", times.set->name, times.set->count,
                  milliseconds(times.floor.median()), milliseconds(times.floor.least()), "-");
      continue;
    }
    std::printf("%-15s %5d %7.2f (%5.2f) %7.2f (%5.2f) %7.2f (%5.2f) %6.2fx %9ld %9ld\n",
                times.set->name, times.set->count, milliseconds(times.floor.median()),
                milliseconds(times.floor.least()), milliseconds(times.menu.median()),
                milliseconds(times.menu.least()), milliseconds(times.screen.median()),
                milliseconds(times.screen.least()), times.menu.median() / times.floor.median(),
                times.menu_rss_kib, times.floor_rss_kib);
  }
  const SetTimes& empty = all.front();
  for (const SetTimes& times : all) {
    if (times.set->count == 0) continue;
    // Turns a difference in seconds into microseconds per file: with 1000 files the factor is
    // 1000, so 0.020 s more than the empty directory is 20 us each.
    const double per_file = 1e6 / times.set->count;
    if (times.menu.values.empty()) {
      std::printf("per file, %-15s floor %6.2f us\n", times.set->name,
                  (times.floor.median() - empty.floor.median()) * per_file);
      continue;
    }
    std::printf(
        "per file, %-15s floor %6.2f us   menu %6.2f us   (the %d files minus the empty "
        "directory)\n",
        times.set->name, (times.floor.median() - empty.floor.median()) * per_file,
        (times.menu.median() - empty.menu.median()) * per_file, times.set->count);
  }
  for (const SetTimes& times : all)
    if (times.lost_quits > 0)
      std::printf(
          "note: %s: %d runs left out (no screen, or the 'q' typed during start-up was "
          "lost)\n",
          times.set->name, times.lost_quits);
}

// ---- Bytes per key ------------------------------------------------------------

struct KeyCase {
  const char* name;
  const char* typed;  // what xterm sends once ncurses has set keypad mode
  // The same key for the in-memory model. It must match typed, or the byte limit would be worked
  // out for a different key.
  bench::KeyCodes codes;
};

// All keys go to one session in this order, and the model gets the same sequence, so each case
// starts from the screen its predecessor left. Moving or removing one can change what those after
// it measure.
const std::vector<KeyCase> kKeyCases = {
    {"Down", "\033OB", {0, 80}},        // the first redraw of the list after start-up
    {"Down", "\033OB", {0, 80}},        // the list panel alone
    {"Up", "\033OA", {0, 72}},          // and back
    {"1 (Sound)", "1", {'1'}},          // the options panel: OFF becomes ON
    {"3 (Sound Quality)", "3", {'3'}},  // the options panel: one name for another
    {"w (pop-up)", "w", {'w'}},         // the report's pop-up over the options panel
    {"key after w", " ", {' '}},        // both panels redrawn over the pop-up
};

// Rows named by the cursor addressing in `bytes` (CSI row;col H and CSI row d).
std::set<int> rows_addressed(const std::string& bytes) {
  std::set<int> rows;
  for (std::size_t at = bytes.find("\033["); at != std::string::npos;
       at = bytes.find("\033[", at + 2)) {
    std::size_t end = at + 2;
    while (end < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';'))
      ++end;
    // Sequences with another final byte, such as colours ending in 'm', and one cut off at the end
    // are passed over.
    if (end >= bytes.size() || (bytes[end] != 'H' && bytes[end] != 'd')) continue;
    // atoi stops at the semicolon, so "\033[12;40H" gives 12; with no parameters, as in "\033[H",
    // the cursor goes to row 1.
    rows.insert(end > at + 2 ? std::atoi(bytes.c_str() + at + 2) : 1);
  }
  return rows;
}

bool clears_screen(const std::string& bytes) {
  return bytes.find("\033[2J") != std::string::npos ||
         bytes.find("\033[H\033[J") != std::string::npos;
}

// Makes terminal output printable, so showing it in a report does not move the cursor or change
// colours. A line feed becomes \x0A, which keeps the bytes of a key on one line.
std::string visible(const std::string& bytes) {
  std::string shown;
  for (unsigned char byte : bytes) {
    if (byte == 0x1B) {
      shown += "\\e";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      shown += code;
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

// A std::set iterates in ascending order, so rows 12 and 3 give "3,12".
std::string row_list(const std::set<int>& rows) {
  std::string text;
  for (int row : rows) {
    if (!text.empty()) text += ',';
    text += std::to_string(row);
  }
  return text.empty() ? "-" : text;
}

void measure_keys(const Options& options, const std::string& directory) {
  std::vector<bench::KeyCodes> codes;
  for (const KeyCase& key : kKeyCases) codes.push_back(key.codes);
  const std::vector<int> cells = bench::changed_cells(directory, codes);
  if (!options.menu_shows_screen) {
    std::printf("\nCells changed per key on the in-memory screen, in %s\n", directory.c_str());
    for (std::size_t k = 0; k < kKeyCases.size() && k < cells.size(); ++k)
      std::printf("%-18s %6d cells, limit %ld bytes\n", kKeyCases[k].name, cells[k],
                  3L * cells[k] + 32);
    return;
  }

  bench::PtySession session(options.menu, directory);
  std::string output;
  if (!session.read_until(output, first_screen_drawn, Milliseconds(10000))) {
    std::printf("\nbytes per key: the menu showed no screen\n");
    return;
  }
  // Drains what still follows the first screen, which would otherwise be counted as bytes of the
  // first key.
  output += session.read_until_quiet(Milliseconds(300), Milliseconds(300));
  std::printf("\nBytes per key in %s, through the pseudo-terminal (first screen: %zu bytes)\n",
              directory.c_str(), output.size());
  std::printf("%-18s %6s %6s %7s %6s  %-8s %s\n", "key", "bytes", "cells", "limit", "clear",
              "verdict", "rows addressed");
  const std::string dump_path = options.base + "/key-bytes.txt";
  std::FILE* dump = std::fopen(dump_path.c_str(), "w");
  for (std::size_t k = 0; k < kKeyCases.size(); ++k) {
    session.send(kKeyCases[k].typed);
    // Waits up to two seconds for the reaction and takes a pause of 200 ms as its end, so the next
    // key is sent only after that.
    const std::string sent = session.read_until_quiet(Milliseconds(2000), Milliseconds(200));
    const int changed = k < cells.size() ? cells[k] : -1;
    // Ten changed cells allow 3 * 10 + 32 = 62 bytes.
    const long limit = 3L * changed + 32;
    const bool cleared = clears_screen(sent);
    // Clearing the screen misses the target even when the byte count fits.
    const bool within = static_cast<long>(sent.size()) <= limit && !cleared;
    std::printf("%-18s %6zu %6d %7ld %6s  %-8s %s\n", kKeyCases[k].name, sent.size(), changed,
                limit, cleared ? "yes" : "no", within ? "met" : "MISSED",
                row_list(rows_addressed(sent)).c_str());
    if (dump != nullptr)
      std::fprintf(dump, "%s (%zu bytes, %d cells changed):\n%s\n\n", kKeyCases[k].name,
                   sent.size(), changed, visible(sent).c_str());
  }
  if (dump != nullptr) std::fclose(dump);
  std::printf("limit = 3 bytes per changed cell + 32; the bytes of each key are in %s\n",
              dump_path.c_str());
  session.send("q");
  session.finish(Milliseconds(5000));
}

// ---- Main ------------------------------------------------------------------

std::string shell_quoted(const std::string& word) {
  std::string quoted = "'";
  // A quote cannot be escaped inside single quotes, so it closes them, adds \' and opens them
  // again: it's becomes 'it'\''s'.
  for (char letter : word) quoted += letter == '\'' ? std::string("'\\''") : std::string(1, letter);
  return quoted + "'";
}

// How many files the floor lists in `directory`.
int floor_count(const Options& options, const std::string& directory) {
  // popen hands the line to a shell, so both paths are quoted; -v makes the floor print its
  // summary line.
  const std::string command = shell_quoted(options.floor) + " -v " + shell_quoted(directory);
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char line[200] = {};
  if (std::fgets(line, sizeof line, pipe) == nullptr) line[0] = '\0';
  ::pclose(pipe);
  // The summary starts with the count, so atoi on "1000 files, ..." gives 1000; no output gives 0.
  return std::atoi(line);
}

int benchmark(int argc, char** argv) {
  Options options = parse(argc, argv);
  std::vector<SetTimes> all;
  for (const bench::ImageSet* set : kSets) {
    SetTimes times = times_for(set, bench::make_image_set(options.base, *set, options.storage));
    const int listed = floor_count(options, times.directory);
    // Checks that the floor finds the expected number of files before anything is timed, since the
    // per-file figures divide by set->count.
    if (listed != set->count)
      throw std::runtime_error(times.directory + ": the floor listed " + std::to_string(listed));
    all.push_back(times);
  }
  std::printf("cartmenu benchmarks: %ld cores online, images stored as %s files\n",
              ::sysconf(_SC_NPROCESSORS_ONLN),
              options.storage == bench::Storage::real ? "real" : "sparse");

  // One trial in the empty directory decides whether the menu can be measured at all; if not,
  // later steps keep to the floor and the model.
  const MenuStart probe = start_and_quit(options.menu, all.front().directory);
  if (!probe.drawn) {
    std::printf("the menu showed no screen in a pseudo-terminal; its output was:\n%s\n",
                visible(probe.output.substr(0, 400)).c_str());
    options.menu_shows_screen = false;
  }

  // An unrecorded round first, so the kept runs find the caches warm.
  for (SetTimes& times : all) time_once(options, times, false);
  // Each round visits all sets in turn, so a slow spell of the machine is spread over them instead
  // of hitting one.
  for (int run = 0; run < options.runs; ++run)
    for (SetTimes& times : all) time_once(options, times, true);
  print_start_up("Start-up to the first complete screen and quit, warm cache", all);

  // The call to drop_caches is the permission test, and && skips it when no cold runs were asked
  // for.
  if (options.cold_runs > 0 && !drop_caches()) {
    std::printf("\ncold cache: /proc/sys/vm/drop_caches cannot be written here\n");
  } else if (options.cold_runs > 0) {
    std::vector<SetTimes> cold;
    for (const SetTimes& warm : all) cold.push_back(times_for(warm.set, warm.directory));
    for (int run = 0; run < options.cold_runs; ++run)
      for (SetTimes& times : cold) time_once(options, times, true, true);
    print_start_up("Cold cache (page cache dropped before every run)", cold);
  }

  measure_keys(options, all[1].directory);
  return 0;
}
}  // namespace

// Exceptions thrown while benchmarking end here with status 1, while wrong arguments exit with 2.
int main(int argc, char** argv) {
  try {
    return benchmark(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cartmenu_bench: %s\n", error.what());
    return 1;
  }
}
