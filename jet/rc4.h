// RC4 stream cipher: the format scrambles part of page 0 with it (and, in files with a database key,
// every other page).
#pragma once
#include <cstddef>
#include <cstdint>

namespace jet {

// Applies RC4 with the given key to data in place (the same call encodes and decodes).
void Rc4Apply(const std::uint8_t* key, std::size_t key_len, std::uint8_t* data, std::size_t n);

}  // namespace jet
