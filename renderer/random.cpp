// The process-wide generator: xoshiro256** seeded through splitmix64.

#include "random.h"

#include <array>
#include <limits>

namespace {

constexpr std::uint64_t kDefaultSeed = 0x5EED5EED12345678ull;

// Adds a fixed step to the caller's state and mixes the sum; Seed draws its four state words from
// four successive calls on one local copy of the seed.
std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct Generator {
  std::array<std::uint64_t, 4> s{};
  explicit Generator(std::uint64_t seed) { Seed(seed); }
  void Seed(std::uint64_t seed) {
    for (auto& word : s) word = SplitMix64(seed);
  }
  // The result is computed from s[1] before the words are updated; the update then mixes all four
  // words in place.
  std::uint64_t Next() {
    const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
  }
};

// Built on first use with the fixed kDefaultSeed, so every run yields the same sequence unless
// RandomSeed restarts it.
Generator& TheGenerator() {
  static Generator generator(kDefaultSeed);
  return generator;
}

}  // namespace

std::int32_t Random(std::int32_t n) {
  if (n <= 0) return 0;
  // For n = 10, max % 10 is 5, so limit is 18446744073709551610 and the six draws from there up to
  // max are drawn again.
  const auto range = static_cast<std::uint64_t>(n);
  // Reject the top partial block so every value is equally likely.
  const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % range;
  std::uint64_t value;
  do {
    value = TheGenerator().Next();
  } while (value >= limit);
  return static_cast<std::int32_t>(value % range);
}

void RandomSeed(std::uint64_t seed) { TheGenerator().Seed(seed); }
