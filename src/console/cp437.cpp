#include "console/cp437.hpp"

namespace console {

// Placeholder until the table lands: ASCII only.
char32_t cp437_to_unicode(std::uint8_t code) { return code < 0x80 ? code : U'?'; }
char cp437_to_ascii(std::uint8_t code) {
  return code >= 0x20 && code < 0x7F ? static_cast<char>(code) : '?';
}
int cp437_from_unicode(char32_t character) {
  return character < 0x80 ? static_cast<int>(character) : -1;
}
std::size_t utf8_to_cp437(std::string_view text, char* out, std::size_t capacity) {
  std::size_t written = 0;
  for (char c : text) {
    if (written == capacity) break;
    out[written++] = static_cast<unsigned char>(c) < 0x80 ? c : '?';
  }
  return written;
}

}  // namespace console
