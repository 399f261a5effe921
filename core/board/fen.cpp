/*
 * Turns FEN text into a position in stages. The placement is parsed into a local board and its
 * material checked; only then is a fresh position built, given side, castling rights and en
 * passant, and tested for the side not to move being in check. Every refusal returns before
 * CopyPosition, so the caller's position changes only on success. ReadFen splits the line on
 * whitespace and hands the first four words to ReadFenFields.
 */
#include "core/board/fen.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "core/board/attacks.h"
#include "core/board/move_text.h"

namespace {

int PieceFromLetter(char c)
{
    // The index in this string gives the code: white letters 1 to 6, black the same negated, e.g.
    // 'n' at index 7 gives -(7 - 5) = -2.
    static const char letters[] = "PNBRQKpnbrqk";
    // The zero test is needed because strchr also finds the terminator when c is 0, which would
    // give index 12.
    const char* found = c ? std::strchr(letters, c) : nullptr;
    if (!found)
        return 0;
    const int index = static_cast<int>(found - letters);
    return index < 6 ? index + 1 : -(index - 5);
}

FenResult Refuse(const std::string& reason) { return {false, reason}; }

// Placement into board codes, rank 8 first; an empty text when it is well formed.
std::string ParsePlacement(const std::string& placement, int (&board)[64])
{
    std::memset(board, 0, sizeof board);
    int rank = 7;
    int file = 0;
    for (char c : placement) {
        if (c == '/') {
            // A slash ends a rank only after exactly 8 files, and none may follow the last rank
            // (rank 0 here).
            if (file != 8 || rank == 0)
                return "the placement must have 8 ranks of 8 squares";
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8)
                return "the placement must have 8 ranks of 8 squares";
        } else if (const int piece = PieceFromLetter(c)) {
            if (file >= 8)
                return "the placement must have 8 ranks of 8 squares";
            board[MakeSquare(file++, rank)] = piece;
        } else {
            return std::string("unknown piece letter '") + c + "'";
        }
    }
    // The last rank must be full as well: a placement with no slashes leaves rank at 7 and is
    // refused.
    if (rank != 0 || file != 8)
        return "the placement must have 8 ranks of 8 squares";
    return "";
}

std::string CheckMaterial(const int (&board)[64])
{
    int count[2][7] = {};
    for (int square = 0; square < 64; ++square) {
        const int piece = board[square];
        if (piece)
            ++count[piece > 0 ? White : Black][piece > 0 ? piece : -piece];
        if ((piece == Pawn || piece == -Pawn) && (RankOf(square) == 0 || RankOf(square) == 7))
            return "a pawn stands on the first or last rank";
    }
    for (int colour = 0; colour < 2; ++colour) {
        const char* side = colour == White ? "White" : "Black";
        const int* c = count[colour];
        if (c[King] != 1)
            return std::string(side) + " must have exactly one king";
        if (c[Pawn] > 8 || c[Pawn] + c[Knight] + c[Bishop] + c[Rook] + c[Queen] + c[King] > 16)
            return std::string(side) + " has more than 16 men or 8 pawns";
        auto beyond = [](int n, int normal) { return n > normal ? n - normal : 0; };
        // Each piece beyond the usual set must come from a promoted pawn, e.g. 3 queens with 7
        // pawns gives 2 promoted against 1 missing pawn and is refused.
        const int promoted =
            beyond(c[Queen], 1) + beyond(c[Rook], 2) + beyond(c[Bishop], 2) + beyond(c[Knight], 2);
        if (promoted > 8 - c[Pawn])
            return std::string(side) + " has more promoted pieces than missing pawns";
    }
    return "";
}

}  // namespace

FenResult ReadFenFields(const std::string& placement, const std::string& side, const std::string& castling,
                        const std::string& enPassant, CPosition& position)
{
    int board[64];
    if (std::string why = ParsePlacement(placement, board); !why.empty())
        return Refuse(why);
    if (std::string why = CheckMaterial(board); !why.empty())
        return Refuse(why);

    auto p = std::make_unique<CPosition>();
    SetEmptyPosition(*p);
    for (int square = 0; square < 64; ++square) {
        p->board[square] = board[square];
        PutPiece(*p, square, board[square]);
    }
    // Any side word other than "w" means Black, and the side key is xored in just as a move
    // passing the turn does.
    if (side != "w") {
        p->whiteToMove = 0;
        p->hashKey ^= ZobristSideKey;
    }

    // Castling: a right whose king or rook is not at home is dropped.
    u32 rights = 0;
    if (castling != "-") {
        for (char c : castling) {
            switch (c) {
            case 'K': if (board[E1] == King && board[H1] == Rook) rights |= FlagWhiteKingSide; break;
            case 'Q': if (board[E1] == King && board[A1] == Rook) rights |= FlagWhiteQueenSide; break;
            case 'k': if (board[E8] == -King && board[H8] == -Rook) rights |= FlagBlackKingSide; break;
            case 'q': if (board[E8] == -King && board[A8] == -Rook) rights |= FlagBlackQueenSide; break;
            // A repeated letter only sets its bit again; any other character, a '-' mixed with
            // letters included, refuses the text.
            default: return Refuse("castling must be \"-\" or letters of KQkq");
            }
        }
    }
    SetPositionFlags(*p, (p->flags & 0x0F) | rights);

    // En passant: only the file is used, and the flag is kept only when a pawn of the side not to
    // move has just made its double step there (otherwise make and unmake would invent a pawn).
    if (enPassant != "-") {
        // SquareFromText bounds both letters, so the file below is 0 to 7 and every square indexed
        // next is on the board.
        if (enPassant.size() != 2 || SquareFromText(enPassant[0], enPassant[1]) < 0)
            return Refuse("en passant must be \"-\" or a square");
        const int file = enPassant[0] - 'a';
        const int target = p->whiteToMove ? MakeSquare(file, 5) : MakeSquare(file, 2);
        const int forward = p->whiteToMove ? -8 : 8;  // from the target towards the pawn
        const int enemyPawn = p->whiteToMove ? -Pawn : Pawn;
        // E.g. White to move with "e6": e6 must be empty, e5 must hold a black pawn and e7, where
        // it came from, must be empty.
        if (board[target] == 0 && board[target + forward] == enemyPawn && board[target - forward] == 0)
            SetPositionFlags(*p, (p->flags & FlagCastlingMask) | FlagEnPassant | static_cast<u32>(file));
    }

    if (OpponentInCheck(*p))
        return Refuse("the side not to move is in check");

    // The history starts here: keyHistory[0] is this position's key, the earliest entry
    // IsRepetition can reach.
    p->ply = 0;
    p->keyHistory[0] = p->hashKey;
    p->contemptPly = 0;
    CopyPosition(position, *p);
    return {true, ""};
}

FenResult ReadFen(const std::string& fen, CPosition& position)
{
    std::istringstream words(fen);
    std::vector<std::string> fields;
    for (std::string word; words >> word;)
        fields.push_back(word);
    // Fewer than four words are refused; words after the fourth are ignored.
    if (fields.size() < 4)
        return Refuse("a position needs placement, side, castling and en passant");
    return ReadFenFields(fields[0], fields[1], fields[2], fields[3], position);
}
