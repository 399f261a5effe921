/*
 * Connects the test solver to the real probe. It builds positions of the five solved classes in
 * either colouring, reads the solver's byte for a position, turns bytes into move counts and probe
 * scores, and writes and registers the solver's tables. ProbeSolvedPositions walks the solver's
 * index space, builds each sampled position and compares ProbeTablebase's score with SolvedScore.
 * ExpectSolvedClassesProbed runs that for every class and colouring under both file spellings.
 * UseSolvedTablebases and StopUsingTablebases also set the global MaxTablebasePieces.
 */
#include "tests/support/tablebase_outcome.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/board/position_text.h"
#include "core/board/tables.h"
#include "core/tablebases/descriptors.h"
#include "core/tablebases/tablebase_limit.h"
#include "core/tablebases/tablebase_probe.h"
#include "tests/support/tablebase_files.h"
#include "tests/support/tablebase_positions.h"

int SolvedClassPiece(int id)
{
    switch (id) {
    case SolverKpk: return Pawn;
    case SolverKnk: return Knight;
    case SolverKbk: return Bishop;
    case SolverKrk: return Rook;
    default: return Queen;
    }
}

std::unique_ptr<CPosition> SolvedClassPosition(int id, int side, int whiteKing, int blackKing, int square,
                                               bool reversed)
{
    auto p = std::make_unique<CPosition>();
    SetEmptyPosition(*p);
    // XOR with 56 flips the rank and keeps the file, turning the board top to bottom. The negative
    // sign makes every piece Black's in the reversed colouring.
    const int turn = reversed ? 56 : 0;
    const int sign = reversed ? -1 : 1;
    const int placed[3][2] = {{whiteKing ^ turn, King * sign},
                              {blackKing ^ turn, -King * sign},
                              {square ^ turn, SolvedClassPiece(id) * sign}};
    for (const auto& [at, piece] : placed) {
        p->board[at] = piece;
        PutPiece(*p, at, piece);
    }
    // The empty position has White to move.
    if ((side == 0) == reversed) {
        p->whiteToMove = 0;
        p->hashKey ^= ZobristSideKey;
        p->keyHistory[0] = p->hashKey;
    }
    return p;
}

i8 SolvedPositionByte(const CPosition& p)
{
    const int pieces = PopCount(p.allPieces);
    if (pieces == 2)
        return 0;
    const u64 whiteExtra = p.whitePieces & ~SquareMask[p.whiteKingSq];
    const u64 blackExtra = p.blackPieces & ~SquareMask[p.blackKingSq];
    if (pieces != 3)
        return 127;
    // The solver keeps the piece White's: with Black holding it, the colours are exchanged and the
    // board turned top to bottom.
    const bool reversed = blackExtra != 0;
    const int square = LowestBit(reversed ? blackExtra : whiteExtra);
    const int type = p.board[square] > 0 ? p.board[square] : -p.board[square];
    int id = 0;
    // The descriptor name's second letter picks the class, so the lookup relies on Pawn to Queen
    // lining up with p, n, b, r, q. The last matching candidate wins.
    for (int candidate : SolvedClassIds)
        if (TablebaseDescriptors[candidate].name[1] == "pnbrq"[type - Pawn])
            id = candidate;
    const bool pieceSideToMove = (p.whiteToMove != 0) != reversed;
    const int side = pieceSideToMove ? 0 : 1;
    if (!reversed)
        return SolvedByte(id, side, p.whiteKingSq, p.blackKingSq, square);
    // Reversed, the black king takes the role of the solver's white king, and every square is
    // flipped by XOR 56.
    return SolvedByte(id, side, p.blackKingSq ^ 56, p.whiteKingSq ^ 56, square ^ 56);
}

int SolvedMoves(i8 b)
{
    // A win byte of 120 is a win in 7 moves; a loss byte of -120 is a loss in 6.
    return b > 0 ? 127 - b : b + 126;
}

i32 SolvedScore(i8 b)
{
    if (b == 0)
        return 0;
    // For byte 120 the score is 20032 - 14 = 20018; for -120 it is 12 - 20032 = -20020.
    return b > 0 ? 20032 - 2 * SolvedMoves(b) : 2 * SolvedMoves(b) - 20032;
}

void WriteSolvedClasses(const std::string& directory, CTableSpelling spelling)
{
    std::filesystem::create_directories(directory);
    for (int id : SolvedClassIds)
        WriteSolvedTables(directory, id, spelling);
}

i32 UseSolvedTablebases(const std::string& directory)
{
    EnsureTablebaseTables();
    WriteSolvedClasses(directory, CTableSpelling::Plain);
    MaxTablebasePieces = RegisterAndLayOut(directory);
    return MaxTablebasePieces;
}

void StopUsingTablebases()
{
    ForgetTablebases();
    MaxTablebasePieces = 0;
}

CSolvedProbeTally ProbeSolvedPositions(int id, bool reversed, int stride)
{
    CSolvedProbeTally tally;
    int counter = 0;
    for (int side = 0; side < 2; ++side)
        for (int wk = 0; wk < 64; ++wk)
            for (int bk = 0; bk < 64; ++bk)
                for (int x = 0; x < 64; ++x) {
                    const i8 b = SolvedByte(id, side, wk, bk, x);
                    // Illegal bytes are skipped before the counter moves, so the stride counts
                    // legal positions only.
                    if (b == 127 || counter++ % stride != 0)
                        continue;
                    const auto p = SolvedClassPosition(id, side, wk, bk, x, reversed);
                    // This sentinel makes a probe that reports success without writing a score
                    // show up as wrong.
                    constexpr i32 Untouched = 12345;
                    i32 score = Untouched;
                    const bool found = ProbeTablebase(*p, score);
                    ++tally.positions;
                    if (found && score == SolvedScore(b))
                        continue;
                    if (tally.wrong++ == 0)
                        tally.firstWrong = std::string(PositionToSetboard(*p).GetString()) +
                                           (found ? " scored " + std::to_string(score) : " not found");
                }
    return tally;
}

void ExpectSolvedClassesProbed(const std::string& directory, int stride)
{
    for (CTableSpelling spelling : {CTableSpelling::Plain, CTableSpelling::DotEmd}) {
        const bool plain = spelling == CTableSpelling::Plain;
        SCOPED_TRACE(plain ? "plain" : "compressed");
        // Each spelling gets its own subdirectory, so the two sets of files never register
        // together.
        const std::string tables = directory + (plain ? "/plain" : "/emd");
        WriteSolvedClasses(tables, spelling);
        ASSERT_EQ(RegisterAndLayOut(tables), 3);
        for (int id : SolvedClassIds)
            for (bool reversed : {false, true}) {
                const CSolvedProbeTally tally = ProbeSolvedPositions(id, reversed, stride);
                EXPECT_EQ(tally.wrong, 0) << tally.firstWrong;
                EXPECT_GT(tally.positions, 300000 / stride);
            }
    }
}
