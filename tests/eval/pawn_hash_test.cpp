// The pawn hash: sizing, hits against fresh computations, hits for other positions with the same
// pawns, misses on a shared slot, the endgame flag it does not key on, and its counters.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>

#include "core/eval/eval_pawns.h"
#include "core/eval/pawn_hash.h"
#include "core/search/hash_size.h"
#include "tests/support/evaluation.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"
#include "tests/support/perft_positions.h"

namespace {

TEST(HashSizing, EntryCountsFromMegabytes)
{
    struct Case {
        i64 megabytes;
        i64 entryBytes;
        i32 count;
    };
    const Case cases[] = {
        {16, PawnHashEntryBytes, 524287},      // 699,050 fit
        {1, PawnHashEntryBytes, 32767},        // 43,690 fit
        {128, TransTableEntryBytes, 2097151},  // 2,796,202 fit
        {3, PawnHashEntryBytes, 131071},       // 131,072 fit: 2^17 - 1
        {0, PawnHashEntryBytes, 1},
        {-5, PawnHashEntryBytes, 1},
        {1000000, PawnHashEntryBytes, 0x7FFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashEntryCount(c.megabytes, c.entryBytes), c.count) << c.megabytes << " MB";
}

TEST(PawnHash, AllocateClearAndRelease)
{
    EnsureEvaluation();
    const i32 saved = PawnHash.count;
    PawnHash.Allocate(127);
    EXPECT_EQ(PawnHash.count, 127);
    EXPECT_EQ(PawnHash.probes, 0);
    for (i32 i = 0; i < PawnHash.count; ++i)
        ASSERT_EQ(PawnHash.entries[i].valid, 0);
    auto p = PositionFromFen("4k3/pp6/8/8/8/8/5PPP/4K3 w - -");
    p->endgame = 0;
    EvalPawnStructure(*p);
    EXPECT_EQ(PawnHash.entries[p->pawnKey % 127].valid, 1);
    EXPECT_EQ(PawnHash.entries[p->pawnKey % 127].pawnKey, p->pawnKey);
    PawnHash.Clear();
    EXPECT_EQ(PawnHash.entries[p->pawnKey % 127].valid, 0);
    EXPECT_EQ(PawnHash.probes, 0);

    // Without a table the term is computed and nothing is kept: the lone e2 pawn is isolated (-20)
    // outside the endgame and free of penalties in it, and the second call sees the changed flag
    // where a stored entry would have answered -20 again.
    InitPawnHash();
    EXPECT_EQ(PawnHash.count, 0);
    EXPECT_EQ(PawnHash.entries, nullptr);
    auto lone = PositionFromFen("4k3/8/8/8/8/8/4P3/4K3 w - -");
    lone->endgame = 0;
    EXPECT_EQ(EvalPawnStructure(*lone), -20);
    lone->endgame = 1;
    EXPECT_EQ(EvalPawnStructure(*lone), 0);
    EXPECT_EQ(lone->passedWhite, lone->whitePawns);
    EXPECT_EQ(PawnHash.hits, 0);
    PawnHash.Allocate(saved);
}

TEST(PawnHash, AnotherPositionWithTheSamePawnsHits)
{
    // f2 g2 h2 side by side (+2 each), a7 b7 likewise (-2 each), all passed, none isolated: +2.
    // The pieces, the kings and the side to move differ; the pawns alone make the key.
    EnsureEvaluation();
    auto first = PositionFromFen("4k3/pp6/8/8/8/8/5PPP/4K3 w - -");
    auto second = PositionFromFen("r5k1/pp6/8/8/8/2N5/5PPP/6K1 b - -");
    ASSERT_EQ(first->pawnKey, second->pawnKey);
    ASSERT_NE(first->hashKey, second->hashKey);
    first->endgame = second->endgame = 0;
    EXPECT_EQ(EvalPawnStructure(*first), 2);
    EXPECT_EQ(PawnHash.hits, 0);
    EXPECT_EQ(EvalPawnStructure(*second), 2);
    EXPECT_EQ(PawnHash.hits, 1);
    EXPECT_EQ(second->passedWhite, Squares({"f2", "g2", "h2"}));
    EXPECT_EQ(second->passedBlack, Squares({"a7", "b7"}));
}

TEST(PawnHash, AnotherKeyInTheSameSlotMissesAndTakesIt)
{
    // A lone White pawn scores -20 (passed and isolated), a lone Black pawn +20. In a table of 127
    // entries some White pawn and some Black pawn share a slot: neither may answer for the other,
    // and each store replaces what the slot held.
    EnsureEvaluation();
    const i32 saved = PawnHash.count;
    PawnHash.Allocate(127);
    const auto lonePawn = [](int square, int pawn) {
        auto p = std::make_unique<CPosition>();
        SetEmptyPosition(*p);
        const int placements[][2] = {{A1, King}, {H8, -King}, {square, pawn}};
        for (const auto& placement : placements) {
            p->board[placement[0]] = placement[1];
            PutPiece(*p, placement[0], placement[1]);
        }
        p->endgame = 0;
        return p;
    };
    std::unique_ptr<CPosition> white, black;
    for (int w = A2; w <= H7 && !white; ++w) {
        for (int b = A2; b <= H7 && !white; ++b) {
            auto candidateWhite = lonePawn(w, Pawn);
            auto candidateBlack = lonePawn(b, -Pawn);
            if (candidateWhite->pawnKey % 127 == candidateBlack->pawnKey % 127) {
                white = std::move(candidateWhite);
                black = std::move(candidateBlack);
            }
        }
    }
    ASSERT_TRUE(white) << "no two lone pawns share a slot";

    EXPECT_EQ(EvalPawnStructure(*white), -20);
    EXPECT_EQ(EvalPawnStructure(*black), 20);
    EXPECT_EQ(black->passedWhite, 0u);
    EXPECT_EQ(black->passedBlack, black->blackPawns);
    EXPECT_EQ(PawnHash.EntryFor(white->pawnKey).pawnKey, black->pawnKey);
    EXPECT_EQ(EvalPawnStructure(*white), -20);
    EXPECT_EQ(white->passedWhite, white->whitePawns);
    EXPECT_EQ(white->passedBlack, 0u);
    EXPECT_EQ(PawnHash.hits, 0);
    EXPECT_EQ(PawnHash.probes, 3);
    EXPECT_EQ(PawnHash.EntryFor(white->pawnKey).pawnKey, white->pawnKey);
    PawnHash.Allocate(saved);
}

TEST(PawnHash, HitsGiveWhatAFreshComputationGives)
{
    EnsureEvaluation();
    int hits = 0;
    for (const char* fen : PerftPositionFens) {
        auto root = PositionFromFen(fen);
        VisitTree(*root, 2, [&](CPosition& p, int) {
            for (int endgame = 0; endgame < 2; ++endgame) {
                p.endgame = endgame;
                PawnHash.EntryFor(p.pawnKey).valid = 0;
                const i32 fresh = EvalPawnStructure(p);
                const u64 white = p.passedWhite;
                const u64 black = p.passedBlack;
                const i32 hitsBefore = PawnHash.hits;
                ASSERT_EQ(EvalPawnStructure(p), fresh);
                ASSERT_EQ(PawnHash.hits, hitsBefore + 1);
                ASSERT_EQ(p.passedWhite, white);
                ASSERT_EQ(p.passedBlack, black);
                ++hits;
            }
        });
    }
    EXPECT_GT(hits, 1000);
}

TEST(PawnHash, AHitKeepsTheScoreOfTheFlagItWasStoredUnder)
{
    // A lone passed e-pawn is isolated (-20) outside the endgame and free of penalties in it; the
    // key does not hold the flag, so a hit returns what was stored.
    EnsureEvaluation();
    auto p = PositionFromFen("4k3/8/8/8/8/8/4P3/4K3 w - -");
    p->endgame = 0;
    EXPECT_EQ(EvalPawnStructure(*p), -20);
    p->endgame = 1;
    EXPECT_EQ(EvalPawnStructure(*p), -20);
    EXPECT_EQ(PawnHash.hits, 1);
    PawnHash.EntryFor(p->pawnKey).valid = 0;
    EXPECT_EQ(EvalPawnStructure(*p), 0);
}

TEST(PawnHash, PassedSetsAreMaskedByThePawnsOnTheBoard)
{
    EnsureEvaluation();
    auto p = PositionFromFen("4k3/pp6/8/8/8/8/5PPP/4K3 w - -");
    p->endgame = 0;
    CPawnHashEntry& entry = PawnHash.EntryFor(p->pawnKey);
    entry = {p->pawnKey, ~0ULL, 1234, 1};
    EXPECT_EQ(EvalPawnStructure(*p), 1234);
    EXPECT_EQ(p->passedWhite, p->whitePawns);
    EXPECT_EQ(p->passedBlack, p->blackPawns);
}

TEST(PawnHash, CountersSaturate)
{
    EnsureEvaluation();
    auto p = PositionFromFen("4k3/pp6/8/8/8/8/5PPP/4K3 w - -");
    p->endgame = 0;
    EvalPawnStructure(*p);
    EXPECT_EQ(PawnHash.probes, 1);
    EXPECT_EQ(PawnHash.hits, 0);
    EvalPawnStructure(*p);
    EXPECT_EQ(PawnHash.probes, 2);
    EXPECT_EQ(PawnHash.hits, 1);
    // The probe that reaches the limit no longer counts its hit, nor do those after it.
    PawnHash.probes = INT_MAX - 1;
    EvalPawnStructure(*p);
    EXPECT_EQ(PawnHash.probes, INT_MAX);
    EXPECT_EQ(PawnHash.hits, 1);
    EvalPawnStructure(*p);
    EXPECT_EQ(PawnHash.probes, INT_MAX);
    EXPECT_EQ(PawnHash.hits, 1);
}

}  // namespace
