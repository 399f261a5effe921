/*
 * Turns a CPosition into text: an ASCII diagram, drawn from either side by one shared routine, and
 * a "setboard" line carrying the FEN fields. Both read the same signed board codes: positive for
 * White, negative for Black, and magnitude 1 to 6 for pawn, knight, bishop, rook, queen and king.
 */
#include "core/board/position_text.h"

#include "core/board/move_text.h"
#include "core/io/text_helpers.h"

namespace {

constexpr const char* SeparatorLine = "+---+---+---+---+---+---+---+---+\n";

char FenLetter(int code)
{
    static const char Letters[] = "kqrbnp?PNBRQK";
    // Index code + 6 maps -6..6 onto the 13 letters, so -6 gives 'k', 1 gives 'P' and 6 gives 'K'.
    // The middle '?' is never picked, because code 0 is rejected along with out-of-range codes.
    return code >= -6 && code <= 6 && code != 0 ? Letters[code + 6] : '?';
}

// Rank by rank from the top, each rank's files in the given order.
CString Diagram(const CPosition& p, bool flipped)
{
    CString text = SeparatorLine;
    for (int row = 0; row < 8; ++row) {
        // Unflipped, row 0 is rank index 7 (rank 8) and columns run from a to h. Flipped, row 0 is
        // rank 1 and column 0 is file h.
        const int rank = flipped ? row : 7 - row;
        for (int column = 0; column < 8; ++column) {
            const int file = flipped ? 7 - column : column;
            text += "|";
            text += BoardCellText(p.board[MakeSquare(file, rank)]);
        }
        text += "|\n";
        text += SeparatorLine;
    }
    return text;
}

}  // namespace

CString BoardCellText(i32 code)
{
    static const char* const Cells[] = {" *K", " *Q", " *R", " *B", " *N", " *P", "   ",
                                        " P ", " N ", " B ", " R ", " Q ", " K "};
    return code >= -6 && code <= 6 ? CString(Cells[code + 6]) : CString(" ? ");
}

CString ShowBoard(const CPosition& p)
{
    return Diagram(p, false);
}

CString ShowBoardFlipped(const CPosition& p)
{
    return Diagram(p, true);
}

CString PositionToSetboard(const CPosition& p)
{
    // 1-2. The placement, runs of empty squares as their length.
    CString text = "setboard ";
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int code = p.board[MakeSquare(file, rank)];
            if (code == 0) {
                ++empty;
                continue;
            }
            // A run of empty squares is written only when a piece ends it or the rank ends. For
            // example, a rank with only a white knight on c gives "2N5".
            if (empty > 0)
                text += IntToText(empty);
            empty = 0;
            text += FenLetter(code);
        }
        if (empty > 0)
            text += IntToText(empty);
        if (rank > 0)
            text += "/";
    }
    // 3. The side to move.
    text += p.whiteToMove ? " w " : " b ";
    // 4. The castling rights.
    CString castling;
    if (p.flags & FlagWhiteKingSide)
        castling += "K";
    if (p.flags & FlagWhiteQueenSide)
        castling += "Q";
    if (p.flags & FlagBlackKingSide)
        castling += "k";
    if (p.flags & FlagBlackQueenSide)
        castling += "q";
    text += castling.IsEmpty() ? CString("-") : castling;
    // 5. The en-passant square behind the pawn that has just stepped twice, 6. fixed counters.
    if (p.flags & FlagEnPassant)
        text += " " + SquareName(EnPassantSquare(p));
    else
        text += " -";
    text += " 0 1";
    return text;
}
