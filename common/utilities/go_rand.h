#pragma once
// The seedable generator of Go's math/rand (rngSource behind rand.New), bit
// for bit: stores in the legacy format were keyed from its output, so only
// this exact sequence opens them. Not a cryptographic source.

#include <cstddef>
#include <cstdint>

namespace palvine::gorand {

inline constexpr int kRngLen = 607;
inline constexpr int kRngTap = 273;
// Go's seed table (generated file go_rand_table.cpp).
extern const int64_t kRngCooked[kRngLen];

// Go's seed step: x' = 48271 * x mod (2^31 - 1).
int32_t SeedRand(int32_t x);

// One generator with Go's Rand state: the lagged-Fibonacci register plus the
// bytes of the last value that Read has not handed out yet.
class Source {
 public:
  explicit Source(int64_t seed) { Seed(seed); }

  // Resets the register and drops Read's leftover bytes, as Rand.Seed does.
  void Seed(int64_t seed);
  uint64_t Uint64();
  int64_t Int63();
  // Seven bytes per Int63 value, low byte first; what is left of a value is
  // used by the next call.
  void Read(uint8_t* out, size_t size);

 private:
  int tap_ = 0;
  int feed_ = 0;
  uint64_t vec_[kRngLen] = {};
  int64_t readVal_ = 0;
  int readPos_ = 0;
};

// The process-wide generator, seeded from the system's random source on first
// use. Every call takes its mutex.
void Seed(int64_t seed);
int64_t Int63();
// Fills `out`; the result is the number of bytes written (always `size`).
size_t Read(uint8_t* out, size_t size);
// Seed and draw under one lock, so no other draw slips in between.
void SeedAndRead(int64_t seed, uint8_t* out, size_t size);

}  // namespace palvine::gorand
