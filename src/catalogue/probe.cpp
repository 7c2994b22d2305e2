#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "catalogue/catalogue.hpp"
#include "console/console.hpp"

namespace catalogue {

std::FILE* fp = nullptr;
std::uint16_t tipo = 0;   // byte 0
std::uint16_t tipo2 = 0;  // byte 2
std::uint16_t tipo3 = 0;  // byte 3: picks the row of the header layouts
std::uint16_t tipo4 = 0;  // byte 6
char titolo[23];

namespace {

constexpr long kLoRom = 0x7FC0;
constexpr long kLoRomCopier = 0x81C0;
constexpr long kHiRom = 0xFFC0;
constexpr long kHiRomCopier = 0x101C0;
constexpr int kTitleRead = 22;  // 21 characters and the NUL
constexpr char kPreset[] = "********************";

// Every read is a few bytes at a 64-byte aligned offset, so a small buffer
// keeps each one to a single short read of the file.
char stream_buffer[64];

// The stream reads the image with pread at a position of its own, so that
// seeking to a title costs no system call; one image is open at a time.
struct Image {
  int descriptor = -1;
  off64_t position = 0;
};
Image image;

ssize_t read_image(void* cookie, char* buffer, std::size_t size) {
  Image& open = *static_cast<Image*>(cookie);
  const ssize_t got = ::pread(open.descriptor, buffer, size, open.position);
  if (got > 0) open.position += got;
  return got;
}

int seek_image(void* cookie, off64_t* offset, int whence) {
  Image& open = *static_cast<Image*>(cookie);
  if (whence == SEEK_CUR) *offset += open.position;
  if (whence == SEEK_END || *offset < 0) return -1;
  open.position = *offset;
  return 0;
}

int close_image(void* cookie) {
  return ::close(static_cast<Image*>(cookie)->descriptor);
}

// Opens a regular file for reading without ever blocking on, or being made
// the controlling terminal by, a special file put in its place.
std::FILE* open_image(const char* name) {
  struct stat status;
  const int descriptor = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  std::FILE* stream = nullptr;
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    image = Image{descriptor, 0};
    stream = ::fopencookie(&image, "rb", {read_image, nullptr, seek_image, close_image});
  }
  if (stream == nullptr) {
    ::close(descriptor);
    return nullptr;
  }
  std::setvbuf(stream, stream_buffer, _IOFBF, sizeof stream_buffer);
  return stream;
}

std::uint16_t read_byte() {
  return static_cast<std::uint16_t>(std::fgetc(fp));
}

// A line read of at most 21 characters: at the end of the file it leaves
// titolo as it was.
void read_title(long offset) {
  std::fseek(fp, offset, SEEK_SET);
  if (std::fgets(titolo, kTitleRead, fp) == nullptr && std::ferror(fp)) titolo[0] = '\0';
}

// A title that cannot be a real one: a control code, '?' or a byte past '~'.
bool bad_first_byte() {
  const signed char first = static_cast<signed char>(titolo[0]);
  return first < 0x20 || first > 0x7E || first == 0x3F;
}

// Bytes 6 and 0 that mark an image with a 512-byte copier header.
bool copier_header() {
  return tipo4 == 0x00 || tipo4 == 0x80 || tipo == 0x47;
}

void read_header_bytes() {
  tipo = read_byte();
  read_byte();
  tipo2 = read_byte();
  tipo3 = read_byte();
  for (int k = 4; k <= 6; ++k) tipo4 = read_byte();
}

void read_title_by_layout() {
  switch (tipo3) {
    case 0x00:
    case 0x45:
      read_title(copier_header() ? kLoRomCopier : kLoRom);
      if (bad_first_byte()) read_title(kHiRomCopier);
      break;
    case 0x80:
      read_title(copier_header() ? kHiRomCopier : kLoRom);
      break;
    case 0x8B:
      read_title(kLoRomCopier);
      break;
    default:
      std::memcpy(titolo, kPreset, sizeof kPreset);
      read_title(tipo4 == 0x00 || tipo2 == 0xA9 ? kHiRom : kLoRom);
      break;
  }
}

}  // namespace

void trovanomi() {
  for (g = 0; g < static_cast<std::uint16_t>(i); ++g) {
    listblk& entry = filetrovati[g];
    std::memset(titolo, 0, sizeof titolo);
    fp = open_image(entry.ff_fullname);
    if (fp == nullptr) {
      console::print("errore in apertura del file %s \n", entry.ff_fullname);
    } else {
      read_header_bytes();
      read_title_by_layout();
      std::fclose(fp);
      fp = nullptr;
    }
    const std::size_t length = ::strnlen(titolo, kTitleRead - 1);
    std::memcpy(entry.ff_romname, titolo, length);
    entry.ff_romname[length] = '\0';
  }
}

}  // namespace catalogue
