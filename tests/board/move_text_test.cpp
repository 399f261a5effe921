/*
 * Tests the move text functions: SAN with its disambiguation and check sign, coordinate text both
 * ways, piece letters, square names, and MoveFromSquares on raw square numbers. The last test
 * walks every legal move of the perft positions, and of each position one ply after them, checking
 * that coordinate text reads back to the same move and that no two moves share a SAN.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/board/verify.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"
#include "tests/support/perft_positions.h"

namespace {

TEST(MoveText, SanTable)
{
    // checkSign asks for a "+" on a checking move; with false the same move is written without it,
    // as the two exd8=Q rows show.
    struct Case {
        const char* fen;
        const char* move;
        bool checkSign;
        const char* san;
    };
    // With two other pieces reaching the square (Nb1d2, Qh4e1) the whole from-square is written
    // here, even though the rank alone would tell them apart; with one other, the file (Nbd2) or,
    // on a shared file, the rank (R1a3) suffices.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", true, "e4"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "g1f3", true, "Nf3"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", false, "Nbd2"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a1a3", false, "R1a3"},
        {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - -", "b1d2", false, "Nb1d2"},
        {"K3k3/8/8/8/7Q/8/8/Q6Q w - -", "h4e1", false, "Qh4e1"},
        // The other knight that reaches d2 is pinned to its king: no disambiguation.
        {"k3r3/8/8/8/4N3/8/8/1N2K3 w - -", "b1d2", false, "Nd2"},
        // The other rook is pinned but e2 lies on its pin line, so it could go there too.
        {"4r2k/8/8/8/4R3/8/R7/4K3 w - -", "a2e2", false, "Rae2"},
        {"4r2k/8/8/8/4R3/8/R7/4K3 w - -", "e4e2", false, "Ree2"},
        // ... and it may also take its pinner.
        {"R3r2k/8/8/8/4R3/8/8/4K3 w - -", "a8e8", true, "Raxe8+"},
        {"R3r2k/8/8/8/4R3/8/8/4K3 w - -", "e4e8", true, "Rexe8+"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", true, "exd6"},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - -", "e7d8q", true, "exd8=Q+"},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - -", "e7d8q", false, "exd8=Q"},
        {"8/4P2k/8/8/8/8/8/4K3 w - -", "e7e8n", true, "e8=N"},
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - -", "a1a8", true, "Ra8+"},  // mate is written with "+"
        {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", true, "O-O+"},
        {"r3k3/8/8/8/8/8/8/4K3 b q -", "e8c8", true, "O-O-O"},
        {"4k3/8/8/8/8/8/3q4/4K3 w - -", "e1d2", true, "Kxd2"},
        {"4k3/8/8/8/8/8/8/R3K2R w - -", "a1d1", false, "Rd1"},  // the king blocks the h1 rook
        {"4k3/8/8/8/8/8/8/R3K2R w - -", "h1f1", false, "Rf1"},
    };
    for (const Case& c : cases) {
        auto position = PositionFromFen(c.fen);
        // MoveFromCoordinates gives 0 for text that is no legal move; ASSERT ends the test there.
        const CMove move = MoveFromCoordinates(c.move, *position);
        ASSERT_NE(move, 0u) << c.fen << ' ' << c.move;
        EXPECT_EQ(MoveToSan(move, *position, c.checkSign).Str(), c.san) << c.fen << ' ' << c.move;
        // The position is checked after MoveToSan, which is given the position, to show that
        // writing SAN left it consistent.
        EXPECT_TRUE(VerifyPosition(*position)) << c.fen;
    }
}

TEST(MoveText, CoordinatesAndLetters)
{
    // The empty move 0 still comes out as four characters, a1a1.
    EXPECT_EQ(MoveToCoordinates(0).Str(), "a1a1");
    EXPECT_EQ(MoveToCoordinates(BuildMove(E7, E8, Pawn, 0, Knight)).Str(), "e7e8n");
    // A promotion that captures ends in the promotion letter only; the captured rook leaves no
    // mark.
    EXPECT_EQ(MoveToCoordinates(BuildMove(D7, C8, Pawn, Rook, Queen)).Str(), "d7c8q");
    EXPECT_EQ(MoveToCoordinates(WhiteKingCastle).Str(), "e1g1");
    EXPECT_EQ(MoveToCoordinates(BlackQueenCastle).Str(), "e8c8");
    // PieceLetter has no letter for a pawn or for 7: both give '?'.
    EXPECT_EQ(PieceLetter(Pawn), '?');
    EXPECT_EQ(PieceLetter(Knight), 'N');
    EXPECT_EQ(PieceLetter(King), 'K');
    EXPECT_EQ(PieceLetter(7), '?');
    EXPECT_EQ(SquareName(A1).Str(), "a1");
    EXPECT_EQ(SquareName(H8).Str(), "h8");
    EXPECT_EQ(SquareName(E4).Str(), "e4");
}

TEST(MoveText, SquareFromTextReadsSquareNamesOnly)
{
    // Every name SquareName writes, a1 through h8, must read back to its own square.
    for (int square = A1; square <= H8; ++square) {
        const CString name = SquareName(square);
        EXPECT_EQ(SquareFromText(name[0], name[1]), square) << name.Str();
    }
    // Just outside each end of both ranges, and the upper-case file.
    const std::pair<char, char> outside[] = {{'`', '1'}, {'i', '1'}, {'a', '0'}, {'a', '9'}, {'A', '1'}, {'h', '\0'}};
    for (const auto& [file, rank] : outside)
        EXPECT_EQ(SquareFromText(file, rank), -1) << file << rank;
}

TEST(MoveText, MoveFromSquaresBuildsWordsAndRefusesBadInput)
{
    struct Case {
        const char* fen;
        int from;
        int to;
        int promotion;
        CMove expected;
        const char* what;
    };
    // Neither position has castling or en-passant rights, so the castling and en-passant rows show
    // MoveFromSquares building those moves from the squares alone.
    const char* whiteSide = "4k3/4P1P1/8/4Pp2/8/8/1p6/R3K2R w - -";
    const char* blackSide = "r3k2r/8/8/8/8/8/4p3/1K6 b - -";
    // The row "onto the king" shows that whatever stands on the target is recorded as the capture,
    // even the black king on e8.
    const Case cases[] = {
        {whiteSide, E1, G1, 0, WhiteKingCastle, "castling without the rights"},
        {whiteSide, E1, C1, 0, WhiteQueenCastle, "queen-side castling"},
        {blackSide, E8, G8, 0, BlackKingCastle, "black castling"},
        {whiteSide, E5, D6, 0, BuildEnPassant(E5, D6), "en passant without the right"},
        {whiteSide, E5, F6, 0, BuildEnPassant(E5, F6), "en passant to the other side"},
        {whiteSide, E2, E4, 0, 0, "an empty from-square"},
        {whiteSide, A1, A8, 0, BuildMove(A1, A8, Rook), "a plain rook move"},
        {whiteSide, A1, B2, 0, BuildMove(A1, B2, Rook, Pawn), "a capture"},
        {whiteSide, E7, E8, Queen, BuildMove(E7, E8, Pawn, King, Queen), "a promotion (onto the king)"},
        {whiteSide, G7, G8, Knight, BuildMove(G7, G8, Pawn, 0, Knight), "a promotion to an empty square"},
        {whiteSide, E7, F8, Knight, 0, "a promotion by a diagonal step to an empty square"},
        {whiteSide, E7, E8, 0, 0, "a pawn to the last rank without a piece"},
        {whiteSide, E7, D8, 0, 0, "a diagonal pawn step to an empty last-rank square"},
        {blackSide, E2, E1, 0, 0, "a black pawn to the first rank without a piece"},
        {blackSide, E2, E1, Rook, BuildMove(E2, E1, Pawn, 0, Rook), "a black promotion"},
        {blackSide, E2, D1, Rook, 0, "a black promotion by a diagonal step to an empty square"},
        {whiteSide, E7, E8, King, 0, "promotion to a king"},
        {whiteSide, E7, E8, Pawn, 0, "promotion to a pawn"},
        {whiteSide, E7, E8, -1, 0, "a negative promotion type"},
        {whiteSide, -1, E4, 0, 0, "from-square below the board"},
        {whiteSide, E1, 64, 0, 0, "to-square above the board"},
        {whiteSide, 1000, -1000, Queen, 0, "both squares off the board"},
    };
    for (const Case& c : cases) {
        auto position = PositionFromFen(c.fen);
        // Every bad row, off-board squares and bad promotion types among them, must give the move
        // 0.
        EXPECT_EQ(MoveFromSquares(c.from, c.to, c.promotion, *position), c.expected) << c.what;
    }
}

TEST(MoveText, MoveFromCoordinatesReadsTheLettersAsWritten)
{
    // A white pawn on a7, a black rook on b8 and an empty a8: promotion both straight and by
    // capture.
    auto position = PositionFromFen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    const std::pair<const char*, CMove> cases[] = {
        {"a7a8q", BuildMove(A7, A8, Pawn, 0, Queen)},
        {"a7a8n", BuildMove(A7, A8, Pawn, 0, Knight)},
        {"a7b8r", BuildMove(A7, B8, Pawn, Rook, Rook)},
        {"a7b8b", BuildMove(A7, B8, Pawn, Rook, Bishop)},
        {"e1d1", BuildMove(E1, D1, King)},
        {"a7a8", 0},    // a pawn on the last rank needs its piece
        {"a7a8qq", 0},  // a promotion letter counts only as the fifth and last character
        {"a7a8k", 0},
        {"a7a8Q", 0},
        {"e1", 0},
        {"", 0},
        {"i6a8q", 0},   // read as it stands, i6 would be a7 and the promotion would pass
        {"e1e0", 0},
        {"E1D1", 0},
    };
    for (const auto& [text, move] : cases)
        EXPECT_EQ(MoveFromCoordinates(text, *position), move) << text;
}

TEST(MoveText, EveryLegalMoveHasItsOwnSanAndReadsBackFromCoordinates)
{
    // Checks one position: each generated move must read back from its own coordinate text, and
    // its SAN must be unique both with and without the check sign.
    auto check = [](CPosition& p, const std::string& where) {
        CMove moves[MaxMoves];
        const int count = GenerateLegalMoves(p, moves);
        std::set<std::string> plain;
        std::set<std::string> signed_;
        for (int i = 0; i < count; ++i) {
            const std::string text = MoveToCoordinates(moves[i]).Str();
            // Reading back must give the same move word, captured piece and promotion included.
            EXPECT_EQ(MoveFromCoordinates(text.c_str(), p), moves[i]) << where << ' ' << text;
            // The readers of SAN games match without the check sign: those must differ too.
            EXPECT_TRUE(plain.insert(MoveToSan(moves[i], p, false).Str()).second)
                << where << ' ' << MoveToSan(moves[i], p, false).Str();
            EXPECT_TRUE(signed_.insert(MoveToSan(moves[i], p, true).Str()).second) << where << ' ' << text;
        }
        EXPECT_TRUE(VerifyPosition(p)) << where;
    };
    // Each perft position is checked as it stands, then after each of its legal moves.
    for (const char* fen : PerftPositionFens) {
        auto position = PositionFromFen(fen);
        check(*position, fen);
        // One ply deeper as well, so that Black's moves and fresh en-passant rights are covered.
        CMove moves[MaxMoves];
        // A list of its own for the outer loop, since check fills and drops one for each position
        // it is given.
        const int count = GenerateLegalMoves(*position, moves);
        for (int i = 0; i < count; ++i) {
            // Each move is undone, with the flags MakeMove returned, before the next is made, so
            // the loop always starts from the perft position itself.
            const u32 oldFlags = MakeMove(*position, moves[i]);
            check(*position, std::string(fen) + " after " + MoveToCoordinates(moves[i]).Str());
            UnmakeMove(*position, moves[i], oldFlags);
        }
    }
}

}  // namespace
