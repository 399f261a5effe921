#include "core/engine/hints.h"

#include <memory>

#include "core/board/legal_move.h"
#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/board/position.h"
#include "core/io/text_helpers.h"

namespace {

// A hint as the moves that reach its position from the initial one (coordinates, separated by
// blanks) and the move, both in coordinates, with the move word it must make.
struct HintSource {
    const char* line;
    const char* move;
    CMove word;
};

const HintSource PreferredMoves[] = {
    {"", "d2d4", 5835},
    {"d2d4 g7g6", "c2c4", 5770},
    {"d2d4 e7e6", "c2c4", 5770},
    {"d2d4 d7d6", "c2c4", 5770},
    {"d2d4 c7c6", "c2c4", 5770},
    {"d2d4", "d7d5", 6387},
    {"e2e4", "e7e5", 6452},
    {"e2e4 e7e5 g1f3", "b8c6", 10937},
    {"e2e4 e7e5 g1f3 b8c6 f1b5", "g8f6", 11134},
    {"e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1", "f6e4", 42797},
    {"e2e4 e7e5 g1f3 b8c6 f1b5 g8f6 e1g1 f6e4 d2d4", "e4d6", 10972},
    {"c2c4", "e7e5", 6452},
    {"g1f3", "d7d5", 6387},
};

const HintSource AvoidedPairs[] = {
    {"", "c2c4", 5770},
    {"d2d4 d7d5 c2c4 e7e5 d4e5 d5d4", "e2e3", 5388},
};

constexpr CMove AvoidedEverywhere[] = {
    BuildMove(G2, G4, Pawn), BuildMove(G7, G5, Pawn), BuildMove(F2, F3, Pawn),
    BuildMove(F2, F4, Pawn), BuildMove(F7, F6, Pawn), BuildMove(F7, F5, Pawn),
};

// The legal move written in coordinates ("e2e4", "e7e8q"), or 0.
CMove LegalMoveFromText(CPosition& p, const CString& move)
{
    const CMove word = MoveFromCoordinates(move, p);
    return IsLegalMove(p, word) ? word : 0;
}

// The hint as an entry; a move key of 0 marks a hint whose line or move is not legal.
CHintsEntry PlaceHint(CPosition& p, const HintSource& hint)
{
    SetInitialPosition(p);
    CStringArray steps;
    SplitWords(hint.line, steps);
    for (const CString& text : steps) {
        if (text.IsEmpty())
            continue;
        const CMove step = LegalMoveFromText(p, text);
        if (step == 0)
            return {};
        MakeMove(p, step);
    }
    const CMove move = LegalMoveFromText(p, hint.move);
    if (move == 0 || move != hint.word)
        return {};
    return {p.hashKey, move};
}

// Inserts in front of the first entry whose key is not below the new one.
void InsertSorted(CArray<CHintsEntry, CHintsEntry>& list, const CHintsEntry& entry)
{
    int index = 0;
    while (index < list.GetSize() && list[index].key < entry.key)
        ++index;
    list.InsertAt(index, entry);
}

}  // namespace

CHints::CHints()
{
    // The replay position is too large for a thread's stack to carry without need.
    auto position = std::make_unique<CPosition>();
    for (const HintSource& hint : PreferredMoves) {
        const CHintsEntry entry = PlaceHint(*position, hint);
        if (entry.move != 0)
            InsertSorted(hintMoves, entry);
    }
    for (const HintSource& hint : AvoidedPairs) {
        const CHintsEntry entry = PlaceHint(*position, hint);
        if (entry.move != 0)
            InsertSorted(avoidedHints, entry);
    }
    for (const CMove move : AvoidedEverywhere)
        avoidedMoves.Add(move);
}

bool CHints::IsAvoided(u64 key, CMove move) const
{
    int low = 0;
    int high = avoidedHints.GetSize() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const u64 middleKey = avoidedHints[middle].key;
        if (middleKey == key) {
            // Equal keys may stand on both sides of the first one found.
            for (int i = middle; i < avoidedHints.GetSize() && avoidedHints[i].key == key; ++i) {
                if (avoidedHints[i].move == move)
                    return true;
            }
            for (int i = middle - 1; i >= 0 && avoidedHints[i].key == key; --i) {
                if (avoidedHints[i].move == move)
                    return true;
            }
            return false;
        }
        if (key < middleKey)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return false;
}

CMove CHints::PreferredMove(u64 key) const
{
    int low = 0;
    int high = hintMoves.GetSize() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const u64 middleKey = hintMoves[middle].key;
        if (middleKey == key)
            return hintMoves[middle].move;
        if (key < middleKey)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return 0;
}
