#pragma once
// The process-wide pseudo-random generator shared by the spray filter and
// the noise fills.

#include <cstdint>

// Uniform integer in 0..n-1; 0 for n <= 0.
std::int32_t Random(std::int32_t n);
// Restarts the sequence; the program never calls it, tests do.
void RandomSeed(std::uint64_t seed);
