#pragma once
// The process-wide pseudo-random generator shared by the spray filter and
// the noise fills: xoshiro256** with a fixed start seed. Inline, because the
// spray filter draws three numbers per mask pixel.

#include <array>
#include <cstdint>

namespace random_detail {

inline std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct Generator {
  std::array<std::uint64_t, 4> s;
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

// A fixed start state: the program never seeds, so runs repeat.
inline Generator generator{{0x6E5D1E8E7C6E8F27ull, 0x2D8A1F2C47F56D9Bull, 0x9C1BF0A5A3E4D2C1ull, 0x13579BDF2468ACE0ull}};

}  // namespace random_detail

// Uniform integer in 0..n-1; 0 for n <= 0. Multiply-shift range reduction:
// the high half of x * n is uniform once the few low products below
// 2^32 mod n are rejected, so the common case costs one multiplication.
inline std::int32_t Random(std::int32_t n) {
  if (n <= 0) return 0;
  auto& generator = random_detail::generator;
  const auto range = static_cast<std::uint32_t>(n);
  std::uint64_t product = (generator.Next() >> 32) * range;
  auto low = static_cast<std::uint32_t>(product);
  if (low < range) {
    const std::uint32_t threshold = (0u - range) % range;
    while (low < threshold) {
      product = (generator.Next() >> 32) * range;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::int32_t>(product >> 32);
}

// Restarts the sequence; the program never calls it, tests do.
void RandomSeed(std::uint64_t seed);

// The generator's whole state: taken before a rendering and put back, it
// makes a second rendering draw exactly the numbers of the first.
using TRandomState = std::array<std::uint64_t, 4>;
inline TRandomState RandomState() { return random_detail::generator.s; }
inline void SetRandomState(const TRandomState& state) { random_detail::generator.s = state; }
