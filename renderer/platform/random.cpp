// Seeding of the process-wide generator through splitmix64.

#include "random.h"

namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void RandomSeed(std::uint64_t seed) {
  for (auto& word : random_detail::generator.s) word = SplitMix64(seed);
}
