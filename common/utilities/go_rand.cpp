/*
 * Reproduces Go's math/rand source: a 607-entry additive lagged-Fibonacci register filled by Seed
 * and advanced by Uint64, from which Int63 and Read draw, plus one process-wide instance behind a
 * mutex.
 */
#include "common/utilities/go_rand.h"

#include <sys/random.h>

#include <ctime>
#include <mutex>

namespace palvine::gorand {
namespace {

constexpr int64_t kInt32Max = (int64_t{1} << 31) - 1;

struct Global {
  std::mutex mutex;
  Source source{InitialSeed()};

  static int64_t InitialSeed() {
    int64_t seed = 0;
    // If getrandom does not fill all eight bytes, the real-time clock in nanoseconds seeds
    // instead.
    if (getrandom(&seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed)) {
      timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      seed = now.tv_sec * 1000000000LL + now.tv_nsec;
    }
    return seed;
  }
};

// Never destroyed: a background task may still draw during process exit.
Global& TheGlobal() {
  static Global* global = new Global();
  return *global;
}

}  // namespace

int32_t SeedRand(int32_t x) {
  // Schrage's method keeps 48271 * x mod (2^31 - 1) within 32 bits: Q = 2147483647 / 48271 =
  // 44488, R = 3399.
  constexpr int32_t A = 48271, Q = 44488, R = 3399;
  int32_t hi = x / Q;
  int32_t lo = x % Q;
  x = A * lo - R * hi;
  if (x < 0) x += static_cast<int32_t>(kInt32Max);
  return x;
}

void Source::Seed(int64_t seed) {
  tap_ = 0;
  feed_ = kRngLen - kRngTap;
  readPos_ = 0;
  readVal_ = 0;

  // The seed lands in 1 .. 2^31 - 2; zero is replaced because the seed step maps 0 to 0.
  seed = seed % kInt32Max;
  if (seed < 0) seed += kInt32Max;
  if (seed == 0) seed = 89482311;

  auto x = static_cast<int32_t>(seed);
  // The first 20 steps are discarded; each entry then takes three steps placed at bits 40, 20 and
  // 0, XORed with its table entry.
  for (int i = -20; i < kRngLen; ++i) {
    x = SeedRand(x);
    if (i >= 0) {
      uint64_t u = static_cast<uint64_t>(x) << 40;
      x = SeedRand(x);
      u ^= static_cast<uint64_t>(x) << 20;
      x = SeedRand(x);
      u ^= static_cast<uint64_t>(x);
      u ^= static_cast<uint64_t>(kRngCooked[i]);
      vec_[i] = u;
    }
  }
}

uint64_t Source::Uint64() {
  if (--tap_ < 0) tap_ += kRngLen;
  if (--feed_ < 0) feed_ += kRngLen;
  uint64_t x = vec_[feed_] + vec_[tap_];  // wraps as Go's int64 addition does
  vec_[feed_] = x;
  return x;
}

int64_t Source::Int63() { return static_cast<int64_t>(Uint64() & ~(uint64_t{1} << 63)); }

void Source::Read(uint8_t* out, size_t size) {
  int pos = readPos_;
  int64_t val = readVal_;
  for (size_t n = 0; n < size; ++n) {
    if (pos == 0) {
      // Int63 gives 63 bits, so seven whole bytes per value: reading 10 bytes takes 7 from one
      // value and 3 from the next, leaving 4.
      val = Int63();
      pos = 7;
    }
    out[n] = static_cast<uint8_t>(val);
    val >>= 8;
    --pos;
  }
  readPos_ = pos;
  readVal_ = val;
}

void Seed(int64_t seed) {
  Global& g = TheGlobal();
  std::lock_guard lock(g.mutex);
  g.source.Seed(seed);
}

int64_t Int63() {
  Global& g = TheGlobal();
  std::lock_guard lock(g.mutex);
  return g.source.Int63();
}

size_t Read(uint8_t* out, size_t size) {
  Global& g = TheGlobal();
  std::lock_guard lock(g.mutex);
  g.source.Read(out, size);
  return size;
}

void SeedAndRead(int64_t seed, uint8_t* out, size_t size) {
  Global& g = TheGlobal();
  std::lock_guard lock(g.mutex);
  g.source.Seed(seed);
  g.source.Read(out, size);
}

}  // namespace palvine::gorand
