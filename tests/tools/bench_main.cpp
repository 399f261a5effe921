// marox-bench [section...]: prints speed figures of the engine, one section at a time; without
// arguments every section runs. Each section also prints a checksum of what it computed, the same
// on both targets and from run to run.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/board/fen.h"
#include "core/board/makemove.h"
#include "core/board/tables.h"
#include "core/eval/evaluate.h"
#include "core/eval/pawn_hash.h"
#include "core/search/hash_size.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"
#include "tests/support/perft_positions.h"
#include "tests/support/search_positions.h"
#include "tests/support/search_runner.h"

namespace {

// Middle games and endings besides the perft positions.
const char* const ExtraPositions[] = {
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -",
    "r2q1rk1/1b2bppp/p2ppn2/1p6/3NP3/1BN1B3/PPP1QPPP/R4RK1 w - -",
    "2r2rk1/pp1bqpp1/2n1p2p/3pP3/3P4/P1PB1N2/5PPP/R2Q1RK1 w - -",
    "8/5pk1/6p1/1p1r3p/1P5P/6P1/3R1PK1/8 b - -",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - -",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
    "8/2b5/8/3k4/8/3K4/4B3/8 w - -",
};

// Every node to depth 2 of the perft positions, and the extra positions.
std::vector<std::unique_ptr<CPosition>> BenchPositions()
{
    // Each stored position is a heap copy, so the vector owns its own snapshots and they stay
    // valid after the root is changed again.
    std::vector<std::unique_ptr<CPosition>> positions;
    const auto add = [&](const CPosition& p) {
        auto copy = std::make_unique<CPosition>();
        CopyPosition(*copy, p);
        positions.push_back(std::move(copy));
    };
    // For each perft position, the root is kept and then one child per legal move is added; 20
    // legal moves give 21 positions.
    for (const char* fen : PerftPositionFens) {
        auto root = std::make_unique<CPosition>();
        ReadFen(fen, *root);
        add(*root);
        CMove moves[MaxMoves];
        const int count = GenerateLegalMoves(*root, moves);
        for (int i = 0; i < count; ++i) {
            // The child is copied while the move is on the board. UnmakeMove then restores the
            // root with the returned flags, so the next move starts from the same root.
            const u32 oldFlags = MakeMove(*root, moves[i]);
            add(*root);
            UnmakeMove(*root, moves[i], oldFlags);
        }
    }
    // The extra positions are added alone, without their children.
    for (const char* fen : ExtraPositions) {
        auto p = std::make_unique<CPosition>();
        ReadFen(fen, *p);
        positions.push_back(std::move(p));
    }
    return positions;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Full-window evaluations over the positions, repeated; the pawn hash is warm after the first
// round, as in a search.
void EvaluationSection()
{
    // Positions are built before the clock starts, so only evaluation is timed.
    const auto positions = BenchPositions();
    constexpr int Rounds = 5000;
    // Tables are reset before the run, so the pawn hash starts cold and its probe and hit counts
    // belong to this run alone.
    ResetEvaluationTables();
    u64 checksum = 0;
    u64 evaluations = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < Rounds; ++round) {
        for (const auto& p : positions) {
            // The checksum depends on the order of the evaluations. Each score is taken as u32 and
            // added after multiplying by 31, wrapping modulo 2^64: from 0, a score of 25 gives 25,
            // then -10 gives 25*31 + 4294967286. The last argument alternates between 0 and 1 from
            // round to round.
            checksum = checksum * 31 + static_cast<u32>(Evaluate(*p, -30000, 30000, round & 1));
            ++evaluations;
        }
    }
    const double seconds = SecondsSince(start);
    // The seconds > 0 guard keeps a zero elapsed time from dividing by zero; the rate is then
    // printed as 0.
    std::printf("evaluation: %llu evaluations of %zu positions in %.3f s, %.0f evaluations per second\n",
                static_cast<unsigned long long>(evaluations), positions.size(), seconds,
                seconds > 0 ? evaluations / seconds : 0.0);
    std::printf("evaluation: checksum %016llx, pawn hash %d probes %d hits\n",
                static_cast<unsigned long long>(checksum), PawnHash.probes, PawnHash.hits);
}

// Nodes and wall-clock seconds summed over one group of search positions.
struct CSearchTally {
    u64 nodes = 0;
    double seconds = 0;
};

void PrintTally(const char* what, const CSearchTally& tally)
{
    std::printf("search: %-10s %12llu nodes %8.3f s %10.0f nodes per second\n", what,
                static_cast<unsigned long long>(tally.nodes), tally.seconds,
                tally.seconds > 0 ? tally.nodes / tally.seconds : 0.0);
}

// Each position to its fixed depth from empty tables, as a new game would start.
void SearchSection()
{
    CSearchTally middlegames;
    CSearchTally endgames;
    int index = 0;
    // Search tables are set up once, before any position is timed.
    EnsureSearchTables(BenchTableMegabytes);
    for (const CSearchBenchPosition& entry : SearchBenchPositions) {
        auto position = std::make_unique<CPosition>();
        ReadFen(entry.fen, *position);
        // The timing covers only the search call, not the FEN reading.
        const auto start = std::chrono::steady_clock::now();
        const CFixedSearchResult result = SearchFixedDepth(*position, entry.depth);
        const double seconds = SecondsSince(start);
        // The entry's flag picks which tally its nodes and seconds go to.
        CSearchTally& tally = entry.middlegame ? middlegames : endgames;
        tally.nodes += result.nodes;
        tally.seconds += seconds;
        std::printf("search: %2d %-10s depth %2d best %-5s score %6d %12llu nodes %8.3f s %10.0f nodes per second\n",
                    ++index, entry.middlegame ? "middlegame" : "endgame", entry.depth,
                    CoordinateText(result.bestMove).c_str(), result.score,
                    static_cast<unsigned long long>(result.nodes), seconds, seconds > 0 ? result.nodes / seconds : 0.0);
    }
    PrintTally("middlegame", middlegames);
    PrintTally("endgame", endgames);
    // The total rate is total nodes over total seconds, not an average of the two groups' rates.
    const CSearchTally total = {middlegames.nodes + endgames.nodes, middlegames.seconds + endgames.seconds};
    PrintTally("total", total);
    std::printf("search: total nodes %llu\n", static_cast<unsigned long long>(total.nodes));
}

struct Section {
    const char* name;
    void (*run)();
};

// With no arguments, sections run in this order. The names are what the command-line arguments are
// matched against.
const Section Sections[] = {
    {"eval", EvaluationSection},
    {"search", SearchSection},
};

}  // namespace

int main(int argc, char** argv)
{
    // Lookup tables and the pawn hash are set up once here, before any section runs.
    BuildLookupTables();
    PawnHash.Allocate(HashEntryCount(BenchTableMegabytes, PawnHashEntryBytes));
    if (argc == 1) {
        for (const Section& section : Sections)
            section.run();
        return 0;
    }
    // Sections run in the order given, and a name given twice runs twice.
    for (int i = 1; i < argc; ++i) {
        const Section* found = nullptr;
        for (const Section& section : Sections)
            if (std::strcmp(section.name, argv[i]) == 0)
                found = &section;
        // On an unknown name the program returns 2 at once; sections named before it have already
        // run and printed.
        if (!found) {
            std::printf("error: unknown section \"%s\"; sections:", argv[i]);
            for (const Section& section : Sections)
                std::printf(" %s", section.name);
            std::printf("\n");
            return 2;
        }
        found->run();
    }
    return 0;
}
