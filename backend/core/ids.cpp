/*
 * Makes random identifiers and tokens as hex text from the kernel's random source, and compares
 * two texts without stopping at the first difference.
 */
#include "core/ids.hpp"

#include <sys/random.h>

#include <array>
#include <stdexcept>

#include <fmt/core.h>

namespace tessaly::core {
namespace {

template <size_t N>
std::array<unsigned char, N> random_bytes() {
  std::array<unsigned char, N> bytes{};
  size_t filled = 0;
  // getrandom may deliver fewer bytes than asked, so the loop continues where it left off.
  while (filled < N) {
    ssize_t got = ::getrandom(bytes.data() + filled, N - filled, 0);
    if (got < 0) throw std::runtime_error("getrandom failed");
    filled += static_cast<size_t>(got);
  }
  return bytes;
}

}  // namespace

std::string uuid_v4() {
  auto b = random_bytes<16>();
  // Sets the version and variant bits: 0xff becomes 0x4f here and 0xbf in byte 8.
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  std::string out;
  for (size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += fmt::format("{:02x}", b[i]);
  }
  return out;
}

std::string random_token() {
  std::string out;
  for (unsigned char c : random_bytes<32>()) out += fmt::format("{:02x}", c);
  return out;
}

// Differences gather in diff; an empty b matches nothing.
bool constant_time_equal(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < b.size(); ++i) diff |= static_cast<unsigned char>(a[i % (a.size() ? a.size() : 1)] ^ b[i]);
  return diff == 0 && !b.empty();
}

}  // namespace tessaly::core
