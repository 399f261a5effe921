/*
 * Tests the check and attack queries on positions read from FEN or built by hand; each case table
 * is looped, with its FEN or reason streamed into the failure message. InCheck and OpponentInCheck
 * are checked side by side, SlidersInRow along the rays of e4, and IsMovePlausible against moves
 * that each break one rule.
 */
#include <gtest/gtest.h>

#include "core/board/attacks.h"
#include "tests/support/fixtures.h"

namespace {

TEST(Attacks, CheckTests)
{
    // inCheck is expected from InCheck, for the side to move, and opponentInCheck from
    // OpponentInCheck; every row here expects the second to be false.
    const struct {
        const char* fen;
        bool inCheck;
        bool opponentInCheck;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", false, false},
        {"4k3/8/5K2/6p1/8/8/8/8 w - -", false, false},
        {"4k3/6p1/5K2/8/8/8/8/8 w - -", true, false},
        {"4k3/6p1/7K/8/8/8/8/8 w - -", true, false},
        {"4k3/6p1/6K1/8/8/8/8/8 w - -", false, false},
        {"4k2K/6p1/8/8/8/8/8/8 w - -", false, false},
        {"8/8/8/8/8/8/1p6/K6k w - -", true, false},
        {"8/8/8/8/8/K7/1p6/7k w - -", false, false},  // a pawn cannot attack backwards
        {"k7/8/6P1/7K/8/8/8/8 b - -", false, false},
        {"4k3/8/8/8/8/8/8/4K2r w - -", true, false},
        {"4k3/8/8/8/1b6/8/8/4K3 w - -", true, false},
        {"4k3/8/8/8/8/3n4/8/4K3 w - -", true, false},
    };
    // Black-to-move rows, such as the pawn on g6 beside the king on h5, test that the side to move
    // is the one asked about.
    for (const auto& c : cases) {
        auto p = PositionFromFen(c.fen);
        EXPECT_EQ(InCheck(*p), c.inCheck) << c.fen;
        EXPECT_EQ(OpponentInCheck(*p), c.opponentInCheck) << c.fen;
    }
}

// The White sliders lined up on e4: a slider behind another counts, any other piece (a king, an
// enemy slider) ends the ray.
TEST(Attacks, SlidersInRow)
{
    // diagonal selects the bishop rays and bishops instead of the rook rays and rooks; row is the
    // expected set of squares and why is printed when a case fails.
    const struct {
        const char* fen;
        bool diagonal;
        u64 row;
        const char* why;
    } cases[] = {
        {"k7/4R3/4Q3/8/8/8/8/K7 w - -", false, Squares({"e6", "e7"}), "queen and rook on the file"},
        {"2k5/4R3/4N3/8/8/8/8/K7 w - -", false, 0, "a knight in front ends the ray"},
        {"2k5/8/8/8/R6R/8/8/K7 w - -", false, Squares({"a4", "h4"}), "both ways along the rank"},
        {"2k5/8/8/8/Rr6/8/8/K7 w - -", false, 0, "an enemy rook in front"},
        {"2k5/8/8/8/8/5B2/6Q1/K7 w - -", true, Squares({"f3", "g2"}), "bishop and queen on the diagonal"},
        {"2k5/8/8/8/8/8/6K1/7B w - -", true, 0, "a king ends the ray"},
        {"2k5/8/8/8/4Q3/8/8/K7 w - -", false, 0, "a slider on the square itself is not in its row"},
        {"2k5/8/8/8/8/8/8/K3R3 w - -", true, 0, "a rook on a straight line only"},
    };
    for (const auto& c : cases) {
        auto p = PositionFromFen(c.fen);
        // Queens join either set, so a queen counts on both kinds of ray.
        const u64 sliders = p->whiteQueens | (c.diagonal ? p->whiteBishops : p->whiteRooks);
        // A reference to the four rays of e4 in the chosen table, not a copy.
        const u64(&rays)[4] = c.diagonal ? BishopRays[E4] : RookRays[E4];
        // All pieces are passed as the occupancy, so the cases with a knight, a king or an enemy
        // rook in front expect the ray to end there.
        const CSliderRow row = SlidersInRow(rays, sliders, p->allPieces);
        EXPECT_EQ(row.squares, c.row) << c.why;
        // The count must match the set: {e6, e7} gives 2, an empty row 0.
        EXPECT_EQ(row.count, PopCount(c.row)) << c.why;
    }
}

TEST(Attacks, AdjacentKingsAttackEachOther)
{
    // The FEN reader refuses this position, so it is built by hand.
    EnsureTables();
    CPosition p;
    SetEmptyPosition(p);
    // Each king is written both into the board array and through PutPiece; a black piece carries
    // the negative type.
    p.board[E4] = King;
    PutPiece(p, E4, King);
    p.board[E5] = -King;
    PutPiece(p, E5, -King);
    // With the kings adjacent, each attacks the other, so both queries must answer true.
    EXPECT_TRUE(InCheck(p));
    EXPECT_TRUE(OpponentInCheck(p));
}

// inCheck is passed to IsMovePlausible, not computed, so the castling row with true shows a king
// in check may not castle even when nothing else forbids it.
TEST(Attacks, Plausibility)
{
    const char* initial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    const struct {
        const char* fen;
        CMove move;
        bool inCheck;
        bool plausible;
    } cases[] = {
        {initial, BuildMove(E2, E4, Pawn), false, true},
        {initial, BuildMove(G1, F3, Knight), false, true},
        {initial, BuildMove(E2, E5, Pawn), false, true},  // pawns get no geometry test
        {initial, BuildMove(C1, E3, Bishop), false, false},
        {initial, BuildMove(E2, E4, Pawn, Knight), false, false},
        {initial, 0, false, false},
        {initial, BuildMove(E7, E5, Pawn), false, false},  // not the side to move
        {initial, BuildMove(E2, E3, Knight), false, false},
        // A pawn reaching the last rank must promote; only there, and only to a piece.
        {"4k3/P7/8/8/8/8/8/4K3 w - -", BuildMove(A7, A8, Pawn), false, false},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", BuildMove(A7, A8, Pawn, 0, Queen), false, true},
        {"4k3/8/P7/8/8/8/8/4K3 w - -", BuildMove(A6, A7, Pawn, 0, Queen), false, false},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", BuildMove(A7, A8, Pawn, 0, King), false, false},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", BuildMove(A7, A8, Pawn, 0, Pawn), false, false},
        // Captures must name what stands there, and never a king.
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - -", BuildMove(E4, D5, Pawn, Queen), false, true},
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - -", BuildMove(E4, D5, Pawn, Rook), false, false},
        {"8/8/8/3k4/8/8/8/N3K3 w - -", BuildMove(A1, D5, Knight, King), false, false},
        // Castling: the passing square is tested, the king's target is not.
        {"4k3/8/8/8/8/8/8/4K2R w K -", WhiteKingCastle, false, true},
        {"4k3/8/8/8/8/8/8/4K2R w K -", WhiteKingCastle, true, false},
        {"4k3/8/8/8/8/8/8/4K2R w - -", WhiteKingCastle, false, false},
        {"4k3/8/8/8/2b5/8/8/4K2R w K -", WhiteKingCastle, false, false},
        {"4k3/8/1b6/8/8/8/8/4K2R w K -", WhiteKingCastle, false, true},
        {"4k3/8/8/8/8/8/8/R3K3 w Q -", WhiteQueenCastle, false, true},
        {"4k3/8/8/8/8/8/8/RN2K3 w Q -", WhiteQueenCastle, false, false},
        {"r3k3/8/8/8/8/8/8/4K3 b q -", BlackQueenCastle, false, true},
        // En passant needs the flag and the flag's square.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", BuildEnPassant(E5, D6), false, true},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - -", BuildEnPassant(E5, D6), false, false},
        {"4k3/8/8/3pP1p1/8/8/8/4K3 w - d6", BuildEnPassant(E5, F6), false, false},
    };
    for (const auto& c : cases) {
        auto p = PositionFromFen(c.fen);
        // std::hex prints the move word in hexadecimal in the failure message.
        EXPECT_EQ(IsMovePlausible(*p, c.move, c.inCheck), c.plausible) << c.fen << " move " << std::hex << c.move;
    }
}

}  // namespace
