#include "core/engine/root_moves.h"

#include <cmath>

#include "core/board/attacks.h"
#include "core/board/legal_move.h"
#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/engine/opening_book.h"
#include "core/engine/thinking_output.h"
#include "core/io/log_file.h"
#include "core/io/output_line.h"
#include "core/io/text_helpers.h"
#include "platform/random.h"

namespace {

bool AvoidedEverywhere(const CHints& hints, CMove move)
{
    for (int i = 0; i < hints.avoidedMoves.GetSize(); ++i) {
        if (hints.avoidedMoves[i] == move)
            return true;
    }
    return false;
}

// The book count of the position, 0 when it is not a book position.
i32 BookWeight(u64 key)
{
    const CBookEntry* entry = OpeningBook.Find(key);
    return entry != nullptr && entry->count >= MinBookCount ? entry->count : 0;
}

bool InRootList(const CEngine& engine, CMove move)
{
    for (int i = 0; i < engine.rootCount; ++i) {
        if (engine.rootMoves[i] == move)
            return true;
    }
    return false;
}

// Sums in 64 bits: a book file may hold counts up to the i32 limit, and 256 of them overflow 32.
i64 TotalWeight(const CEngine& engine)
{
    i64 total = 0;
    for (int i = 0; i < engine.rootCount; ++i)
        total += engine.rootBookWeights[i];
    return total;
}

// Removes the moves of weight 0, keeping the order of the others.
void DropUnweightedMoves(CEngine& engine)
{
    int kept = 0;
    for (int i = 0; i < engine.rootCount; ++i) {
        if (engine.rootBookWeights[i] == 0)
            continue;
        engine.rootMoves[kept] = engine.rootMoves[i];
        engine.rootBookWeights[kept] = engine.rootBookWeights[i];
        ++kept;
    }
    engine.rootCount = kept;
}

// Insertion sort, heaviest first; an entry passes its neighbour only when strictly heavier.
void SortByWeight(CEngine& engine)
{
    for (int i = 1; i < engine.rootCount; ++i) {
        const CMove move = engine.rootMoves[i];
        const i32 weight = engine.rootBookWeights[i];
        int j = i;
        for (; j > 0 && engine.rootBookWeights[j - 1] < weight; --j) {
            engine.rootMoves[j] = engine.rootMoves[j - 1];
            engine.rootBookWeights[j] = engine.rootBookWeights[j - 1];
        }
        engine.rootMoves[j] = move;
        engine.rootBookWeights[j] = weight;
    }
}

// "Book moves: e4 (58%, 1210), d4 (41%, 862)".
CString BookLine(CEngine& engine, i64 total)
{
    CString line = "Book moves:";
    for (int i = 0; i < engine.rootCount; ++i) {
        if (i > 0)
            line += ",";
        const i64 percent = static_cast<i64>(engine.rootBookWeights[i]) * 100 / total;
        line += " " + MoveToSan(engine.rootMoves[i], *engine.position, true) + " (" +
                IntToText(static_cast<i32>(percent)) + "%, " + IntToText(engine.rootBookWeights[i]) + ")";
    }
    return line;
}

// The entry whose share of the running sum holds r, for r = total x (a value 0..32767) / 32768.
int DrawWeightedEntry(const CEngine& engine, i64 total)
{
    const double fraction = platform::Random15() * (1.0 / 32768);
    const i64 r = static_cast<i64>(std::floor(static_cast<double>(total) * fraction));
    i64 sum = 0;
    for (int i = 0; i < engine.rootCount; ++i) {
        sum += engine.rootBookWeights[i];
        if (sum > r)
            return i;
    }
    return engine.rootCount - 1;  // not reached: r stays below the total
}

}  // namespace

i32 BuildRootMoves(CEngine& engine)
{
    CPosition& position = *engine.position;

    // 1. The side that just moved left its king attacked: no game goes on from here.
    if (OpponentInCheck(position))
        return RootPositionIllegal;

    // 2. Captures first: the order the search later starts from.
    const bool inCheck = InCheck(position);
    const i32 count = static_cast<i32>(GeneratePseudoLegalMoves(position, engine.rootMoves));

    // 3-4. Keep the legal moves, each with its book weight; the hints veto by the position before.
    const u64 keyBefore = position.hashKey;
    i32 kept = 0;
    for (i32 i = 0; i < count; ++i) {
        const CMove move = engine.rootMoves[i];
        const u32 oldFlags = MakeMove(position, move);
        AddNodes(engine.nodeTotal, 1);
        if (OpponentInCheck(position)) {
            UnmakeMove(position, move, oldFlags);
            continue;
        }
        const bool vetoed =
            engine.useHints && (AvoidedEverywhere(engine.hints, move) || engine.hints.IsAvoided(keyBefore, move));
        const i32 weight = vetoed ? 0 : BookWeight(position.hashKey);
        UnmakeMove(position, move, oldFlags);
        engine.rootMoves[kept] = move;
        engine.rootBookWeights[kept] = weight;
        ++kept;
    }
    engine.rootCount = kept;

    // 5.
    if (kept > 0)
        return RootMovesFound;
    return inCheck ? RootCheckmate : RootStalemate;
}

CMove ProbeBook(CEngine& engine)
{
    CPosition& position = *engine.position;
    const i32 moveIndex = position.ply / 2;

    // 1. A hint goes before the book, even in a repeated position. It must be one of the legal
    // moves: a key shared by another position must not make the engine play an impossible move.
    if (engine.useHints && moveIndex <= LastBookMoveIndex) {
        const CMove hint = engine.hints.PreferredMove(position.hashKey);
        if (hint != 0 && InRootList(engine, hint))
            return hint;
    }

    // 2-4. Out of the opening, a repetition, or a position the book does not know (a set-up
    // position at ply 0 is not asked).
    if (moveIndex > LastBookMoveIndex)
        return 0;
    if (IsRepetition(position))
        return 0;
    if (position.ply != 0 && BookWeight(position.hashKey) == 0)
        return 0;

    // 5-7. Moves under MinBookShare percent of the total are left out.
    const i64 total = TotalWeight(engine);
    if (total == 0)
        return 0;
    for (int i = 0; i < engine.rootCount; ++i) {
        if (static_cast<i64>(engine.rootBookWeights[i]) * 100 < total * MinBookShare)
            engine.rootBookWeights[i] = 0;
    }
    const i64 candidates = TotalWeight(engine);
    if (candidates == 0)
        return 0;

    // 8-9. The candidates alone, heaviest first.
    DropUnweightedMoves(engine);
    SortByWeight(engine);

    // 10-11.
    const CString line = BookLine(engine, candidates);
    const int chosen = DrawWeightedEntry(engine, candidates);

    // 12-13. In protocol mode the line goes out as a thinking line of depth 0.
    if (engine.post)
        PrintText((engine.xboardMode ? "0 0 0 0 " + line : line) + "\n");
    LogText(line, LogOutput);
    if (engine.xboardMode && engine.icsMode)
        PrintLine(TellCommand(engine) + " " + line);

    // 14.
    return engine.rootMoves[chosen];
}

void MoveEntryForward(CEngine& engine, int from, int to)
{
    const CMove move = engine.rootMoves[from];
    const i32 nodes = engine.rootNodes[from];
    const i32 score = engine.rootScores[from];
    for (int j = from; j > to; --j) {
        engine.rootMoves[j] = engine.rootMoves[j - 1];
        engine.rootNodes[j] = engine.rootNodes[j - 1];
        engine.rootScores[j] = engine.rootScores[j - 1];
    }
    engine.rootMoves[to] = move;
    engine.rootNodes[to] = nodes;
    engine.rootScores[to] = score;
}

void SortRootMoves(CEngine& engine)
{
    for (int i = 1; i < engine.rootCount; ++i) {
        int j = i;
        while (j > 0 && engine.rootScores[j - 1] < engine.rootScores[i])
            --j;
        if (j < i)
            MoveEntryForward(engine, i, j);
    }
}
