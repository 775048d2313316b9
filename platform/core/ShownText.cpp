#include "platform/core/ShownText.h"

namespace m3 {

namespace {

// The length of the UTF-8 sequence that starts at `at`, or 0 when the bytes
// there are not one (a stray continuation byte, an overlong form, a
// surrogate, a sequence cut short).
size_t Utf8Length(std::string_view s, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(at);
  size_t n = 0;
  unsigned char low = 0x80, high = 0xbf;  // The range of the second byte.
  if (b < 0x80) return 1;
  if (b >= 0xc2 && b <= 0xdf) {
    n = 2;
  } else if (b >= 0xe0 && b <= 0xef) {
    n = 3;
    if (b == 0xe0) low = 0xa0;
    if (b == 0xed) high = 0x9f;
  } else if (b >= 0xf0 && b <= 0xf4) {
    n = 4;
    if (b == 0xf0) low = 0x90;
    if (b == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (at + n > s.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < n; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
  return n;
}

void Escape(unsigned char u, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[u >> 4];
  out += kHex[u & 15];
}

}  // namespace

std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto u = static_cast<unsigned char>(text[at]);
    const size_t n = Utf8Length(text, at);
    if (n > 1) {
      out.append(text.substr(at, n));
      at += n;
      continue;
    }
    ++at;
    if (n == 1 && u >= 0x20 && u != 0x7f)
      out += static_cast<char>(u);
    else if (u == '\n')
      out += "\\n";
    else if (u == '\t')
      out += "\\t";
    else if (u == '\r')
      out += "\\r";
    else
      Escape(u, out);
  }
  return out;
}

std::string ShownName(std::string_view text) {
  std::string shown = OneLine(text);
  if (shown.size() <= kLongestShownName) return shown;
  // Cut between characters, never inside one.
  auto boundary = [&](size_t at) {
    while (at > 0 && (static_cast<unsigned char>(shown[at]) & 0xc0) == 0x80) --at;
    return at;
  };
  const size_t head = boundary(kLongestShownName * 6 / 10);
  const size_t tail = boundary(shown.size() - (kLongestShownName - head - 3));
  return shown.substr(0, head) + "..." + shown.substr(tail);
}

}  // namespace m3
