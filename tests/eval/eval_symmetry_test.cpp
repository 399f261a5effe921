// The evaluation is colour-symmetric: a position and its colour-flipped twin score the same for
// the side to move, except that the shift by 3 of the "cannot win" scaling rounds toward minus
// infinity and so may part them by 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "core/board/attacks.h"
#include "core/eval/evaluate.h"
#include "core/eval/pawn_hash.h"
#include "tests/support/evaluation.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"
#include "tests/support/perft_positions.h"

namespace {

struct SymmetryCount {
    int positions = 0;
    int cannotWin = 0;   // a side could not win (the endgame rules ran)
    int pawnless = 0;
    int failures = 0;
};

// As after a reset: margins 100 and no pawn entry for the position (emptying only its slot is the
// same for this call and much cheaper than emptying the table).
i32 FullWindow(CPosition& p, int ply)
{
    LazyMargin = DeltaMargin = 100;
    PawnHash.EntryFor(p.pawnKey).valid = 0;
    return Evaluate(p, -30000, 30000, ply);
}

void ExpectSymmetric(CPosition& p, int ply, SymmetryCount& count, const std::string& where)
{
    const i32 score = FullWindow(p, ply);
    const i32 winnable = p.winnable;
    auto twin = ColourFlipped(p);
    const i32 twinScore = FullWindow(*twin, ply);
    const i32 swapped = ((winnable & 1) << 1) | ((winnable & 2) >> 1);
    ++count.positions;
    count.cannotWin += winnable != 3;
    count.pawnless += !(p.whitePawns | p.blackPawns);
    const bool shifted = winnable != 3 && std::abs(score - twinScore) == 1;
    if ((score != twinScore && !shifted) || twin->winnable != swapped) {
        if (++count.failures <= 10)
            ADD_FAILURE() << where << " ply " << ply << ": " << score << " against twin " << twinScore
                          << ", winnable " << winnable << " against " << twin->winnable;
    }
}

TEST(EvaluationSymmetry, EveryNodeOfThePerftTrees)
{
    EnsureEvaluation();
    SymmetryCount count;
    for (const char* fen : PerftPositionFens) {
        auto position = PositionFromFen(fen);
        VisitTree(*position, 3, [&](CPosition& node, int depth) {
            // Both parities of the distance from the root.
            ExpectSymmetric(node, depth, count, fen);
            ExpectSymmetric(node, -1, count, fen);
        });
    }
    EXPECT_EQ(count.failures, 0);
    EXPECT_GT(count.positions, 100000);
}

// Kings and a few pieces placed at random, with recipes that reach the endgame rules: minor
// pieces without pawns, rook pawns ('E', a- or h-file), majors against minors.
const char* const Recipes[][2] = {
    {"", ""},     {"P", ""},   {"PP", "P"},   {"E", ""},    {"BE", ""},   {"NE", ""},   {"EE", ""},
    {"E", "P"},   {"N", ""},   {"B", ""},     {"NN", ""},   {"BN", ""},   {"BB", ""},   {"BB", "N"},
    {"BN", "B"},  {"NN", "P"}, {"R", "B"},    {"R", "N"},   {"R", "BP"},  {"Q", "R"},   {"Q", "BB"},
    {"RB", "R"},  {"R", "NB"}, {"RP", "R"},   {"BP", "B"},  {"BPP", "BP"}, {"Q", ""},   {"R", ""},
    {"N", "N"},   {"B", "N"},  {"NP", "E"},   {"QR", "RB"}, {"RR", "Q"},  {"PPP", "PP"}, {"Q", "NN"},
};

int RandomEmptySquare(std::mt19937& rng, const CPosition& p, char kind)
{
    for (;;) {
        int square = static_cast<int>(rng() % 64);
        if (kind == 'E')
            square = MakeSquare((rng() & 1) ? 7 : 0, 1 + static_cast<int>(rng() % 6));
        else if (kind == 'P')
            square = MakeSquare(static_cast<int>(rng() % 8), 1 + static_cast<int>(rng() % 6));
        if (p.board[square] == 0)
            return square;
    }
}

void Place(CPosition& p, int square, int piece)
{
    p.board[square] = piece;
    PutPiece(p, square, piece);
}

// A legal set-up: kings apart, the side not to move not in check.
std::unique_ptr<CPosition> RandomSetUp(std::mt19937& rng)
{
    for (;;) {
        auto p = std::make_unique<CPosition>();
        SetEmptyPosition(*p);
        const auto& recipe = Recipes[rng() % std::size(Recipes)];
        const bool swap = rng() & 1;
        Place(*p, RandomEmptySquare(rng, *p, 'K'), King);
        Place(*p, RandomEmptySquare(rng, *p, 'K'), -King);
        for (int side = 0; side < 2; ++side) {
            const int sign = (side == 0) != swap ? 1 : -1;
            for (const char* kind = recipe[side]; *kind; ++kind) {
                const int type = *kind == 'E' || *kind == 'P' ? Pawn
                                 : *kind == 'N'               ? Knight
                                 : *kind == 'B'               ? Bishop
                                 : *kind == 'R'               ? Rook
                                                              : Queen;
                Place(*p, RandomEmptySquare(rng, *p, *kind), sign * type);
            }
        }
        if (rng() & 1) {
            p->whiteToMove = 0;
            p->hashKey ^= ZobristSideKey;
        }
        if (KingDistance[p->whiteKingSq][p->blackKingSq] > 1 && !OpponentInCheck(*p))
            return p;
    }
}

TEST(EvaluationSymmetry, RandomSetUpsWithFewPieces)
{
    EnsureEvaluation();
    std::mt19937 rng(20240611);
    SymmetryCount count;
    for (int i = 0; i < 20000; ++i) {
        auto p = RandomSetUp(rng);
        ExpectSymmetric(*p, 0, count, "set-up " + std::to_string(i));
        ExpectSymmetric(*p, -1, count, "set-up " + std::to_string(i));
    }
    EXPECT_EQ(count.failures, 0);
    // The endgame rules were reached, with and without pawns.
    EXPECT_GT(count.cannotWin, 1000);
    EXPECT_GT(count.pawnless, 1000);
}

}  // namespace
