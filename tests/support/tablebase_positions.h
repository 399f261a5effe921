// Positions of tablebase classes for the index tests: every legal placement of a class's pieces with
// given king squares, handed to a visitor as the two board views a probe would build.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/tablebases/descriptors.h"
#include "core/tablebases/index_tables.h"
#include "core/tablebases/tablebase_board.h"

// Builds the lookup tables and the enumeration tables once.
void EnsureTablebaseTables();

// A class's pieces, first-named side White, in the order of the name.
struct CClassPiece {
    int colour;
    int type;
    int count;  // like pieces are placed together, in rising square order
};
std::vector<CClassPiece> ClassPieces(int id);

// The boards of a position with the first-named side White: the first board stands for White.
struct CClassBoards {
    CTablebaseBoard first;
    CTablebaseBoard second;
    CClassBoards();
    void Clear();
    void Put(int colour, int type, int square);
    void Take(int colour, int type, int square);
    void SetKings(int whiteKing, int blackKing);
};

// Is the king of `defender` attacked by the pieces of the other colour on these boards?
bool KingAttackedOnBoards(const CClassBoards& boards, int defender);

// Calls visit(boards, enPassantSquare) for every legal position of class `id` with the first-named
// side White, its king on `whiteKing`, the other king on `blackKing`, and `side` to move (0: White):
// kings apart, no pawn on rank 1 or 8, the side not to move not in check. Every position whose last
// move may have been a double step, with a pawn of the side to move beside that pawn and the squares
// it passed empty, is visited a second time with its en-passant square. Like pieces are placed in
// rising square order only.
template <typename Visit>
void ForEachClassPosition(int id, int side, int whiteKing, int blackKing, Visit&& visit);

// The index of every image of the position under the symmetries the tables fold (left-right mirror
// with pawns; the eight board symmetries without) and under the colour reversal (colours exchanged,
// ranks mirrored, the first-named side Black), each compared with the position's own index. Where
// both kings stand on the a1-h8 diagonal the reflection in it has an entry of its own, so an image
// may give either. Returns a description of the first image that differs, or an empty text.
// The kings must stand as the side's king-pair table numbers them.
std::string ImageMismatch(int id, int side, const CClassBoards& boards, int enPassantSquare);

// The largest index of the legal positions on the last king pair of the class side's table, plus
// one: d4-h8 (the mover's king first) for pawnless classes; d8-h8 and d1-h1 for classes with pawns,
// whose calculators number the pair in a frame mirrored top to bottom for some sides (the
// en-passant positions always in the plain one).
u32 NumberedLength(int id, int side);

// The index that the class side's calculator gives a position with the first-named side White
// (reversed false) or Black (reversed true).
u32 CalculatorIndex(int id, int side, const CPosition& p, bool reversed, int enPassantSquare);

// ---- template implementation ----

namespace tablebase_test_detail {

template <typename Visit>
struct CEnumerator {
    CClassBoards& boards;
    std::vector<CClassPiece> pieces;
    int side;
    Visit& visit;
    u64 occupied;

    void Place(std::size_t group, int lowest, int left)
    {
        if (group == pieces.size()) {
            Finish();
            return;
        }
        const CClassPiece& piece = pieces[group];
        if (left == 0) {
            Place(group + 1, 0, group + 1 < pieces.size() ? pieces[group + 1].count : 0);
            return;
        }
        for (int square = lowest; square < 64; ++square) {
            if (occupied & SquareMask[square])
                continue;
            if (piece.type == Pawn && (square < 8 || square >= 56))
                continue;
            occupied |= SquareMask[square];
            boards.Put(piece.colour, piece.type, square);
            Place(group, square + 1, left - 1);
            boards.Take(piece.colour, piece.type, square);
            occupied &= ~SquareMask[square];
        }
    }

    void Finish()
    {
        const int mover = side == 0 ? White : Black;
        if (KingAttackedOnBoards(boards, mover == White ? Black : White))
            return;
        visit(static_cast<const CClassBoards&>(boards), -1);
        // The waiting side's pawn may just have made a double step past the target.
        const CTablebaseBoard& moverBoard = mover == White ? boards.first : boards.second;
        const CTablebaseBoard& waitingBoard = mover == White ? boards.second : boards.first;
        u64 doubleStepped = BoardPieces(waitingBoard, Pawn) & (mover == White ? 0xFF00000000ull : 0xFF000000ull);
        while (doubleStepped) {
            const int pawn = LowestBit(doubleStepped);
            doubleStepped &= doubleStepped - 1;
            const int target = mover == White ? pawn + 8 : pawn - 8;
            const int start = mover == White ? pawn + 16 : pawn - 16;
            if ((occupied & (SquareMask[target] | SquareMask[start])) == 0 &&
                (BoardPieces(moverBoard, Pawn) & SideNeighbourMask[pawn]) != 0)
                visit(static_cast<const CClassBoards&>(boards), target);
        }
    }
};

}  // namespace tablebase_test_detail

template <typename Visit>
void ForEachClassPosition(int id, int side, int whiteKing, int blackKing, Visit&& visit)
{
    auto boards = std::make_unique<CClassBoards>();
    boards->SetKings(whiteKing, blackKing);
    tablebase_test_detail::CEnumerator<Visit> enumerator{*boards, ClassPieces(id), side, visit,
                                                         SquareMask[whiteKing] | SquareMask[blackKing]};
    if (!tablebase_detail::KingsApart(whiteKing, blackKing))
        return;
    enumerator.Place(0, 0, enumerator.pieces.empty() ? 0 : enumerator.pieces[0].count);
}
