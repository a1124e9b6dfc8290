/*
 * Runs RC4 in place: the key schedule permutes a 256-byte state, then each data byte is XORed with
 * the next keystream byte drawn from it.
 */
#include "jet/rc4.h"

#include <utility>

namespace jet {

void Rc4Apply(const std::uint8_t* key, std::size_t key_len, std::uint8_t* data, std::size_t n) {
  // An empty key leaves the data unchanged.
  if (key_len == 0) return;
  std::uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
  std::uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    j = static_cast<std::uint8_t>(j + s[i] + key[static_cast<std::size_t>(i) % key_len]);
    std::swap(s[i], s[j]);
  }
  std::uint8_t a = 0, b = 0;
  for (std::size_t k = 0; k < n; ++k) {
    a = static_cast<std::uint8_t>(a + 1);
    b = static_cast<std::uint8_t>(b + s[a]);
    std::swap(s[a], s[b]);
    data[k] ^= s[static_cast<std::uint8_t>(s[a] + s[b])];
  }
}

}  // namespace jet
