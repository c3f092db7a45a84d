// The block cipher of encode and decode: the system's own AES (Windows CNG) or the cipher library's elsewhere.
#pragma once

#include <cstddef>

namespace platform {

constexpr int kCipherKeyBytes = 32;
constexpr int kCipherBlockBytes = 16;

// AES-256 in CBC mode with a zero initialisation vector over length bytes (whole blocks), without padding; in
// and out may not overlap. False when the cipher could not run.
bool runAes256Cbc(bool encipher, const unsigned char* key, const unsigned char* in, unsigned char* out, int length);

// Overwrites memory that held a key, in a way the compiler may not leave out.
void wipeSecret(void* bytes, std::size_t size);

// Frees what the cipher keeps for the calling thread; called before a run's thread ends.
void releaseCipherThreadState();

} // namespace platform
