#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/board/attacks.h"
#include "core/board/makemove.h"
#include "core/board/movegen.h"
#include "core/board/step_lists.h"
#include "core/board/verify.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"

namespace {

std::string Quiet(CPosition& p)
{
    CMove list[MaxMoves];
    return MoveListText(list, static_cast<int>(GenerateQuiet(p, list)));
}

std::string Captures(CPosition& p)
{
    CMove list[MaxMoves];
    return MoveListText(list, static_cast<int>(GenerateCaptures(p, list)));
}

std::string Evasions(CPosition& p)
{
    CMove list[MaxMoves];
    return MoveListText(list, static_cast<int>(GenerateEvasions(p, list)));
}

bool Contains(const std::string& list, const std::string& move)
{
    return (" " + list + " ").find(" " + move + " ") != std::string::npos;
}

TEST(MoveGeneration, StepListsFollowTheirOrder)
{
    auto text = [](const std::array<i32, 9>& list) {
        std::string result;
        for (int n = 0; list[n] >= 0; ++n)
            result += std::string(result.empty() ? "" : " ") + char('a' + FileOf(list[n])) + char('1' + RankOf(list[n]));
        return result;
    };
    EXPECT_EQ(text(KingStepList[E4]), "d5 e5 f5 d4 f4 d3 e3 f3");
    EXPECT_EQ(text(KnightStepList[D4]), "c2 b3 b5 c6 e6 f5 f3 e2");
    EXPECT_EQ(text(KnightStepList[B3]), "a5 c5 d4 d2 c1 a1");
    EXPECT_EQ(text(KnightStepList[G8]), "e7 f6 h6");
    EXPECT_EQ(text(KnightStepList[G1]), "e2 f3 h3");
    EXPECT_EQ(text(KnightStepList[B1]), "a3 c3 d2");
    // Rook rays on rank 1: longer of east and west, shorter, north.
    EXPECT_EQ(text(RookRayList[C1][0]), "d1 e1 f1 g1 h1");
    EXPECT_EQ(text(RookRayList[C1][1]), "b1 a1");
    EXPECT_EQ(text(RookRayList[C1][2]), "c2 c3 c4 c5 c6 c7 c8");
    EXPECT_EQ(RookRayList[A1][2][0], -1);  // no west ray on file a
    EXPECT_EQ(text(BishopRayList[G4][1]), "f3 e2 d1");  // g4: NW SW NE SE
    EXPECT_EQ(text(BishopRayList[A8][0]), "b7 c6 d5 e4 f3 g2 h1");
}

TEST(MoveGeneration, InitialPositionOrder)
{
    auto p = PositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(Captures(*p), "");
    EXPECT_EQ(Quiet(*p), "h2h3 h2h4 g2g3 g2g4 f2f3 f2f4 e2e3 e2e4 d2d3 d2d4 c2c3 c2c4 b2b3 b2b4 a2a3 a2a4 "
                         "g1f3 g1h3 b1a3 b1c3");
    PlayMoves(*p, "e2e4");
    EXPECT_EQ(Quiet(*p).substr(0, 39), "a7a6 a7a5 b7b6 b7b5 c7c6 c7c5 d7d6 d7d5");
}

TEST(MoveGeneration, CapturesAndPromotions)
{
    auto promote = PositionFromFen("3r3k/4P3/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(Captures(*promote), "e7e8q e7e8r e7e8n e7e8b e7d8q e7d8r e7d8n e7d8b");

    auto ep = PositionFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    CMove list[MaxMoves];
    ASSERT_EQ(GenerateCaptures(*ep, list), 1u);
    EXPECT_TRUE(IsEnPassant(list[0]));
    EXPECT_EQ(CapturedType(list[0]), Pawn);
    auto noEp = PositionFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - -");
    EXPECT_EQ(Captures(*noEp), "");

    // Black scans from a1 upwards; pawn captures towards file a first.
    auto black = PositionFromFen("4k3/8/8/8/8/8/1p6/R1N1K3 b - -");
    EXPECT_EQ(Captures(*black), "b2b1q b2b1r b2b1n b2b1b b2a1q b2a1r b2a1n b2a1b b2c1q b2c1r b2c1n b2c1b");
}

TEST(MoveGeneration, Castling)
{
    const struct {
        const char* fen;
        const char* move;
        bool produced;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", true},
        {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq -", "e1g1", false},   // king's square attacked
        {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq -", "e1g1", false},   // f1 attacked
        {"r3k2r/8/8/8/8/8/6r1/R3K2R w KQkq -", "e1g1", true},    // only g1 attacked
        {"r3k2r/8/8/8/8/8/3r4/R3K2R w KQkq -", "e1c1", false},   // d1 attacked
        {"r3k2r/8/8/8/8/8/1r6/R3K2R w KQkq -", "e1c1", true},    // only b1 attacked
        {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq -", "e1c1", false},    // b1 occupied
        {"rn2k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq -", "e1c1", false},
    };
    for (const auto& c : cases) {
        auto p = PositionFromFen(c.fen);
        EXPECT_EQ(Contains(Quiet(*p), c.move), c.produced) << c.fen << " " << c.move;
    }
}

TEST(MoveGeneration, Evasions)
{
    // Double check: king moves only.
    auto doubleCheck = PositionFromFen("4r2k/8/8/8/1b6/8/8/4K3 w - -");
    EXPECT_EQ(Evasions(*doubleCheck), "e1f2 e1f1 e1d1");
    // A rook on e8 checks e4: no step back to e3, none to the squares another piece attacks.
    auto rook = PositionFromFen("4r2k/8/8/8/4K3/8/2n3n1/8 w - -");
    const std::string rookList = Evasions(*rook);
    EXPECT_FALSE(Contains(rookList, "e4e3"));
    EXPECT_FALSE(Contains(rookList, "e4d4"));
    EXPECT_FALSE(Contains(rookList, "e4f4"));
    EXPECT_TRUE(Contains(rookList, "e4d5"));
    // A knight's check gives every king step onto a square without an own piece, attacked or not,
    // in White's scan order (from h8 down).
    auto knight = PositionFromFen("7k/8/8/3n4/8/4K3/3P4/8 w - -");
    EXPECT_EQ(Evasions(*knight), "e3f4 e3e4 e3d4 e3f3 e3d3 e3f2 e3e2");
    // A pinned piece never evades, even when it could take the checker.
    auto pinned = PositionFromFen("4r2k/8/8/b7/8/8/3R4/4K3 w - -");
    EXPECT_FALSE(Contains(Evasions(*pinned), "d2e2"));
    // A pawn as second checker has no line: the step away from it stays (Kf6 here).
    auto pawnAndRook = PositionFromFen("8/8/8/4k3/3P4/8/8/K3R3 b - -");
    EXPECT_TRUE(Contains(Evasions(*pawnAndRook), "e5f6"));
    // The en-passant capture of a checking pawn.
    auto epCheck = PositionFromFen("8/8/8/2k5/3Pp3/8/8/4K3 b - d3");
    EXPECT_TRUE(Contains(Evasions(*epCheck), "e4d3"));
}

// Walks a perft tree checking, at every node, the incremental fields, the restoration after each
// make/unmake pair and, in check, that the evasions give exactly the legal moves.
void CheckTree(CPosition& p, int depth)
{
    std::string why;
    ASSERT_TRUE(VerifyPosition(p, &why)) << why;
    if (InCheck(p)) {
        CMove evasions[MaxMoves];
        CMove all[MaxMoves];
        const int count = static_cast<int>(GenerateEvasions(p, evasions));
        const u32 captures = GenerateCaptures(p, all);
        const int total = static_cast<int>(captures + GenerateQuiet(p, all + captures));
        auto legal = [&](const CMove* list, int n) {
            std::vector<CMove> moves;
            for (int i = 0; i < n; ++i) {
                const u32 old = MakeMove(p, list[i]);
                if (!OpponentInCheck(p))
                    moves.push_back(list[i]);
                UnmakeMove(p, list[i], old);
            }
            std::sort(moves.begin(), moves.end());
            return moves;
        };
        const std::vector<CMove> fromEvasions = legal(evasions, count);
        ASSERT_EQ(std::adjacent_find(fromEvasions.begin(), fromEvasions.end()), fromEvasions.end());
        ASSERT_EQ(fromEvasions, legal(all, total)) << MoveListText(evasions, count);
    }
    if (depth == 0)
        return;
    CMove list[MaxMoves];
    const int count = GenerateLegalMoves(p, list);
    auto before = std::make_unique<CPosition>(p);
    for (int i = 0; i < count; ++i) {
        const u32 old = MakeMove(p, list[i]);
        CheckTree(p, depth - 1);
        UnmakeMove(p, list[i], old);
        ASSERT_TRUE(SamePosition(p, *before, &why)) << CoordinateText(list[i]) << ": " << why;
    }
}

TEST(MoveGeneration, TreesStayConsistent)
{
    const struct {
        const char* fen;
        int depth;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", 3},
    };
    for (const auto& c : cases) {
        auto p = PositionFromFen(c.fen);
        CheckTree(*p, c.depth);
        if (HasFatalFailure())
            FAIL() << c.fen;
    }
}

}  // namespace
