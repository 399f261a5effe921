// The 64-bit program is built for processors with the POPCNT instruction (x86-64-v2): its bit
// counts compile to that one instruction. On a processor without it the program would die on an
// illegal instruction at its first count; it says why and ends instead. The test runs as a
// constructor of the highest priority, before any static initialiser of the program, and this file
// counts no bits itself. Every program of the build links it (the object library
// marox_processor_check).
#include <cpuid.h>
#include <cstdio>
#include <cstdlib>

// The test follows MAROX_POPCNT, the CMake switch that adds -mpopcnt, not the flag itself: keyed
// on the flag, it would compile to nothing, unnoticed, the day the flag stopped reaching this file.
#if !defined(MAROX_POPCNT)
#error "MAROX_POPCNT (0 or 1) must come from the CMake switch that adds -mpopcnt"
#endif

namespace {

// A flag given by hand (-march=native on the 32-bit tree) gets the test too.
#if MAROX_POPCNT || defined(__POPCNT__)
__attribute__((constructor(101))) void RequirePopcount()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_POPCNT))
        return;
    std::fputs("*** This processor lacks the POPCNT instruction (x86-64-v2) that this program needs.\n", stdout);
    std::fflush(stdout);
    std::exit(1);
}
#endif

}  // namespace
