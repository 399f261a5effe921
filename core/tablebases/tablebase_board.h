// The board view that the tablebase index calculators read, their call signature, and the
// en-passant square worth passing to them.
#pragma once

#include "core/board/position.h"

// One side of a material class, seen in the probed position: a copy of the position and which
// colour this side plays there. The one type of the tablebase code with the program's C: it is the
// program's CPosition, seen from one side.
struct CTablebaseBoard {
    CPosition position;
    u8 strongSideIsWhite;  // 1 when this board's side plays White, 0 when it plays Black

    CTablebaseBoard(const CPosition& source, u8 strongSideIsWhite);
};

// What an index calculator reads of a board: the king square and the pawn..queen bitboards of the
// board's side (colour index 1 is White, so the byte is the colour).
inline int BoardKingSquare(const CTablebaseBoard& board)
{
    return KingSquare(board.position, board.strongSideIsWhite);
}
inline u64 BoardPieces(const CTablebaseBoard& board, int type)
{
    return PieceBoard(board.position, board.strongSideIsWhite, type);
}

// An index calculator: the board of the class's first-named side, the board of its second-named side,
// the en-passant target square (0..63) or -1, and 1 when the first-named side plays Black. Returns the
// position's index in the table of the calculator's side to move.
using TablebaseIndexFunction = u32 (*)(const CTablebaseBoard& first, const CTablebaseBoard& second,
                                       int enPassantSquare, int reversed);

// The en-passant target square of the position when the capture is on the board: the pawn that just
// made a double step stands on its square with the squares it passed empty, and a pawn of the side to
// move stands beside it. Otherwise -1. The tables number an en-passant position only then; every other
// double step leaves a position that the tables hold without en passant.
int TablebaseEnPassantSquare(const CPosition& p);
