// marox-perft "<FEN>" <depth>: counts the leaves of the legal move tree and the speed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/board/fen.h"
#include "core/board/tables.h"
#include "tests/support/perft.h"

// Reads a FEN and a depth from the command line, builds the lookup tables, counts the leaves with
// Perft, and prints the count with the elapsed time and nodes per second; bad arguments or a bad
// FEN print a message and return 2.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::printf("usage: marox-perft \"<FEN>\" <depth>\n");
        return 2;
    }
    char* end = nullptr;
    const long depth = std::strtol(argv[2], &end, 10);
    // The empty-string check is needed because strtol on "" leaves end at the terminator and would
    // pass; "5x" fails since end stops at 'x'.
    if (*argv[2] == '\0' || *end != '\0' || depth < 0 || depth > 20) {
        std::printf("error: depth must be a number from 0 to 20\n");
        return 2;
    }
    // Built before the position is read or searched.
    BuildLookupTables();
    auto position = std::make_unique<CPosition>();
    const FenResult result = ReadFen(argv[1], *position);
    if (!result.ok) {
        std::printf("error: %s\n", result.reason.c_str());
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const u64 nodes = Perft(*position, static_cast<int>(depth));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("perft %ld %llu\n", depth, static_cast<unsigned long long>(nodes));
    // A zero elapsed time prints 0 nodes per second instead of dividing by zero.
    std::printf("time %.3f s, %.0f nodes per second\n", seconds, seconds > 0 ? nodes / seconds : 0.0);
    return 0;
}
