// The engine's pseudo-random generator: values 0..32767 from a 32-bit linear congruential state,
// the same sequence on every target for the same seed.
#pragma once

#include <cstdint>

namespace platform {

constexpr int RandomMax = 32767;

void SeedRandom(std::uint32_t seed);
int Random15();

}  // namespace platform
