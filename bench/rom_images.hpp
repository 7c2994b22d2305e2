// Directories of made-up ROM images for the benchmarks: names, sizes and
// cartridge headers like those of real collections, in a few fixed layouts.
#pragma once

#include <string>

namespace bench {

enum class Storage { real, sparse };

struct ImageSet {
  const char* name;  // the directory's name, also used in the report
  int count;
  long smallest;       // bytes, before any copier header
  long largest;        // sizes step in whole MiB from smallest to largest
  bool mixed_layouts;  // false: every image is a headerless LoROM image
};

// Makes `base`/real/`set.name` (or sparse/) holding the set, or keeps it when an earlier run
// already made it the same way. Returns the directory.
std::string make_image_set(const std::string& base, const ImageSet& set, Storage storage);

}  // namespace bench
