/*
 * Builds and inspects positions of tablebase classes for the index tests. CClassBoards keeps two
 * board views started from one shared empty position and changes both together through XOR
 * toggles; the header's enumerator fills them, and KingAttackedOnBoards filters them. MapBoards
 * copies a board pair under a square mask, an optional diagonal reflection and a colour exchange.
 * ImageMismatch uses it to check that every symmetric image gets the same index. NumberedLength
 * and CalculatorIndex call a class side's index function directly.
 */
#include "tests/support/tablebase_positions.h"

#include <algorithm>

#include "tests/support/fixtures.h"

namespace {

CPosition& EmptyPosition()
{
    // Built once on first use and handed to both views of every CClassBoards.
    static const std::unique_ptr<CPosition> empty = [] {
        auto p = std::make_unique<CPosition>();
        SetEmptyPosition(*p);
        return p;
    }();
    return *empty;
}

void TogglePiece(CPosition& p, int colour, int type, int square)
{
    // XOR lets the same call place a piece on an empty square and remove it again, which is why
    // Take simply calls Put.
    p.*PieceBoardMember[colour][type] ^= SquareMask[square];
    (colour == White ? p.whitePieces : p.blackPieces) ^= SquareMask[square];
    p.allPieces ^= SquareMask[square];
}

}  // namespace

void EnsureTablebaseTables()
{
    EnsureTables();
    BuildEnumerationTables();
}

std::vector<CClassPiece> ClassPieces(int id)
{
    std::vector<CClassPiece> pieces;
    const ClassRecipe recipe = ClassRecipeOf(id);
    for (int side = 0; side < 2; ++side)
        for (int g = 0; g < recipe.sides[side].groupCount; ++g)
            pieces.push_back({side == 0 ? White : Black, recipe.sides[side].groups[g].type,
                              recipe.sides[side].groups[g].size});
    return pieces;
}

CClassBoards::CClassBoards() : first(EmptyPosition(), 1), second(EmptyPosition(), 0) {}

void CClassBoards::Clear()
{
    // Only what the calculators read, and the occupancy the attack test reads.
    for (CPosition* p : {&first.position, &second.position}) {
        for (int colour : {Black, White})
            for (int type = Pawn; type <= Queen; ++type)
                p->*PieceBoardMember[colour][type] = 0;
        p->whitePieces = p->blackPieces = p->allPieces = 0;
        // Kings are held only as squares here; -1 tells SetKings that there is no old king to take
        // off the occupancy.
        p->whiteKingSq = p->blackKingSq = -1;
    }
}

void CClassBoards::Put(int colour, int type, int square)
{
    TogglePiece(first.position, colour, type, square);
    TogglePiece(second.position, colour, type, square);
}

void CClassBoards::Take(int colour, int type, int square) { Put(colour, type, square); }

void CClassBoards::SetKings(int whiteKing, int blackKing)
{
    for (CPosition* p : {&first.position, &second.position}) {
        // The old king squares leave allPieces first, so moving the kings leaves no stale occupied
        // square behind for the sliding attacks.
        if (p->whiteKingSq >= 0)
            p->allPieces &= ~SquareMask[p->whiteKingSq];
        if (p->blackKingSq >= 0)
            p->allPieces &= ~SquareMask[p->blackKingSq];
        p->whiteKingSq = whiteKing;
        p->blackKingSq = blackKing;
        p->allPieces |= SquareMask[whiteKing] | SquareMask[blackKing];
    }
}

bool KingAttackedOnBoards(const CClassBoards& boards, int defender)
{
    const CPosition& p = boards.first.position;
    const int attacker = defender == White ? Black : White;
    const int king = KingSquare(p, defender);
    const u64 occupied = p.allPieces;
    // The pawn tables hold nothing for ranks 1 and 8, where a king may stand: look on the board.
    u64 pawnSources = 0;
    // Attacking pawns stand one rank ahead of the defending king, diagonally. For a White king on
    // a1 only b2 is looked at, because the square to the left of the a-file fails the file check.
    const int forward = defender == White ? 8 : -8;
    for (int fileStep : {-1, 1}) {
        const int file = FileOf(king) + fileStep;
        const int square = king + forward + fileStep;
        // The file test stops a step from the h-file wrapping onto the a-file; the range test
        // drops squares beyond rank 1 or 8.
        if (file >= 0 && file < 8 && square >= 0 && square < 64)
            pawnSources |= SquareMask[square];
    }
    const u64 queens = PieceBoard(p, attacker, Queen);
    // Kings are not in the colour piece boards here, so the last test takes the attacker's king
    // from its square through KingSquare.
    return (pawnSources & PieceBoard(p, attacker, Pawn)) || (KnightAttacks[king] & PieceBoard(p, attacker, Knight)) ||
           (BishopAttacks(king, occupied) & (PieceBoard(p, attacker, Bishop) | queens)) ||
           (RookAttacks(king, occupied) & (PieceBoard(p, attacker, Rook) | queens)) ||
           (KingAttacks[king] & SquareMask[KingSquare(p, attacker)]);
}

namespace {

int MapSquare(int square, int mask, bool transpose)
{
    // Mask 7 mirrors the files, 56 the ranks and 63 both; with transpose, file and rank are then
    // exchanged.
    square ^= mask;
    return transpose ? MakeSquare(RankOf(square), FileOf(square)) : square;
}

// The image of `from` in `to`: every square XORed with `mask` and then, if asked, reflected in the
// a1-h8 diagonal; with `reverse` the colours are exchanged as well.
void MapBoards(const CClassBoards& from, CClassBoards& to, int mask, bool transpose, bool reverse)
{
    to.Clear();
    const CPosition& p = from.first.position;
    for (int colour : {Black, White})
        for (int type = Pawn; type <= Queen; ++type)
            for (u64 pieces = PieceBoard(p, colour, type); pieces; pieces &= pieces - 1)
                to.Put(reverse ? 1 - colour : colour, type, MapSquare(LowestBit(pieces), mask, transpose));
    const int whiteKing = MapSquare(p.whiteKingSq, mask, transpose);
    const int blackKing = MapSquare(p.blackKingSq, mask, transpose);
    to.SetKings(reverse ? blackKing : whiteKing, reverse ? whiteKing : blackKing);
}

std::string SquareText(int square)
{
    if (square < 0)
        return "-";
    // Square 0 gives a1; a negative square, such as an absent en-passant square, gives "-".
    return {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square))};
}

}  // namespace

std::string ImageMismatch(int id, int side, const CClassBoards& boards, int enPassantSquare)
{
    const TablebaseIndexFunction calculator = TablebaseDescriptors[id].indexFunction[side];
    const u32 index = calculator(boards.first, boards.second, enPassantSquare, 0);
    const bool pawns = ClassRecipeOf(id).hasPawns;
    const int whiteKing = boards.first.position.whiteKingSq;
    const int blackKing = boards.first.position.blackKingSq;
    const bool kingsOnDiagonal =
        !pawns && FileOf(whiteKing) == RankOf(whiteKing) && FileOf(blackKing) == RankOf(blackKing);
    // Kept per thread and reused, so a call does not allocate a fresh pair of boards each time.
    thread_local std::unique_ptr<CClassBoards> image = std::make_unique<CClassBoards>();
    u32 diagonalIndex = index;
    // With both pawnless kings on the a1-h8 diagonal, the transposed image has an index of its
    // own, and an image may match either one.
    if (kingsOnDiagonal) {
        MapBoards(boards, *image, 0, true, false);
        diagonalIndex = calculator(image->first, image->second, -1, 0);
    }
    for (int reverse = 0; reverse < 2; ++reverse)
        for (int mask : {0, 7, 56, 63})
            for (int transpose = 0; transpose < 2; ++transpose) {
                // With pawns, only masks 0 and 7 without transpose remain, the left-right mirror:
                // 4 images instead of 16. The identity image is among them and must reproduce the
                // index itself.
                if (pawns && (transpose || (mask & 56)))
                    continue;
                const int rankMirror = reverse ? 56 : 0;
                MapBoards(boards, *image, mask ^ rankMirror, transpose, reverse);
                const int enPassant =
                    enPassantSquare < 0 ? -1 : MapSquare(enPassantSquare, mask ^ rankMirror, transpose);
                // Reversed, the first-named side is Black: its board comes first.
                const u32 imageIndex = reverse ? calculator(image->second, image->first, enPassant, 1)
                                               : calculator(image->first, image->second, enPassant, 0);
                // The first image whose index matches neither the position's own index nor the
                // diagonal one is reported; an empty text means every image matched.
                if (imageIndex != index && imageIndex != diagonalIndex)
                    return std::string(TablebaseDescriptors[id].name) + " side " + std::to_string(side) +
                           " kings " + SquareText(whiteKing) + " " + SquareText(blackKing) + " ep " +
                           SquareText(enPassantSquare) + ": image (mask " + std::to_string(mask) + ", transpose " +
                           std::to_string(transpose) + ", reversed " + std::to_string(reverse) + ") gives " +
                           std::to_string(imageIndex) + " instead of " + std::to_string(index);
            }
    return {};
}

u32 NumberedLength(int id, int side)
{
    const bool pawns = ClassRecipeOf(id).hasPawns;
    const int kingPairs[2][2] = {{pawns ? D8 : D4, H8}, {D1, H1}};
    const TablebaseIndexFunction calculator = TablebaseDescriptors[id].indexFunction[side];
    u32 largest = 0;
    bool any = false;
    for (int pair = 0; pair < (pawns ? 2 : 1); ++pair) {
        const int moverKing = kingPairs[pair][0];
        const int waitingKing = kingPairs[pair][1];
        // The mover's king takes the first square of the pair: for side 0 that is White's king,
        // for side 1 Black's.
        ForEachClassPosition(id, side, side == 0 ? moverKing : waitingKing, side == 0 ? waitingKing : moverKing,
                             [&](const CClassBoards& boards, int enPassant) {
                                 largest = std::max(largest, calculator(boards.first, boards.second, enPassant, 0));
                                 any = true;
                             });
    }
    // With no legal position on the pairs the result is 0; otherwise it is the largest index plus
    // one, the number of entries up to it.
    return any ? largest + 1 : 0;
}

u32 CalculatorIndex(int id, int side, const CPosition& p, bool reversed, int enPassantSquare)
{
    // When the first-named side is Black, each view is built for the other colour, and the last
    // argument tells the calculator so.
    const CTablebaseBoard first(p, reversed ? 0 : 1);
    const CTablebaseBoard second(p, reversed ? 1 : 0);
    return TablebaseDescriptors[id].indexFunction[side](first, second, enPassantSquare, reversed ? 1 : 0);
}
