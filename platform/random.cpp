/*
 * One shared 32-bit state, set by SeedRandom; each Random15 call advances it and returns bits 16
 * to 30.
 */
#include "platform/random.h"

namespace platform {

namespace {
std::uint32_t RandomState = 1;
}

void SeedRandom(std::uint32_t seed)
{
    RandomState = seed;
}

int Random15()
{
    RandomState = RandomState * 214013u + 2531011u;
    return static_cast<int>((RandomState >> 16) & 0x7fff);
}

}  // namespace platform
