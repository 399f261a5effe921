#include "core/tablebases/tablebase_board.h"

CTablebaseBoard::CTablebaseBoard(const CPosition& source, u8 strongSideIsWhite)
    : strongSideIsWhite(strongSideIsWhite)
{
    SetEmptyPosition(position);
    CopyPosition(position, source);
}

int TablebaseEnPassantSquare(const CPosition& p)
{
    if ((p.flags & FlagEnPassant) == 0)
        return -1;
    const int mover = p.whiteToMove ? White : Black;
    const int target = EnPassantSquare(p);
    // White to move: a black pawn went from the seventh rank over the target to the fifth.
    const int pawnSquare = mover == White ? target - 8 : target + 8;
    const int startSquare = mover == White ? target + 8 : target - 8;
    if (p.board[pawnSquare] != (mover == White ? -Pawn : Pawn) || p.board[target] != 0 || p.board[startSquare] != 0)
        return -1;
    if ((PieceBoard(p, mover, Pawn) & SideNeighbourMask[pawnSquare]) == 0)
        return -1;
    return target;
}
