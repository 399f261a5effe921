/*
 * Builds test positions and finds moves from coordinate text. Every position maker calls
 * EnsureTables first. Moves are found by generating a list and comparing each entry's
 * CoordinateText, so a name must match that text exactly, including a lower-case promotion letter.
 */
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/board/attacks.h"
#include "core/board/makemove.h"
#include "core/board/movegen.h"
#include "core/board/tables.h"
#include "tests/support/perft.h"

void EnsureTables()
{
    // A function-local static is initialised only once, even with several threads, so the tables
    // are built a single time.
    static const bool built = [] {
        BuildLookupTables();
        return true;
    }();
    (void)built;
}

std::unique_ptr<CPosition> InitialPosition()
{
    EnsureTables();
    auto position = std::make_unique<CPosition>();
    SetInitialPosition(*position);
    return position;
}

std::unique_ptr<CPosition> PositionFromFen(const std::string& fen)
{
    EnsureTables();
    auto position = std::make_unique<CPosition>();
    const FenResult result = ReadFen(fen, *position);
    EXPECT_TRUE(result.ok) << fen << ": " << result.reason;
    return position;
}

int SquareFromName(const char* name)
{
    // Files a to h give 0 to 7 and ranks add 8 each: "e4" gives 4 + 8 * 3 = 28; the text is not
    // checked.
    return (name[0] - 'a') + 8 * (name[1] - '1');
}

u64 Squares(std::initializer_list<const char*> names)
{
    u64 set = 0;
    for (const char* name : names)
        set |= 1ULL << SquareFromName(name);
    return set;
}

std::string CoordinateText(CMove m)
{
    // The promotion letter is the PromotionType-th character of this string, so the type numbering
    // must follow its order; the blank at index 0 is never appended.
    static const char promotions[] = " pnbrqk";
    std::string text = {static_cast<char>('a' + FileOf(MoveFrom(m))), static_cast<char>('1' + RankOf(MoveFrom(m))),
                        static_cast<char>('a' + FileOf(MoveTo(m))), static_cast<char>('1' + RankOf(MoveTo(m)))};
    if (PromotionType(m))
        text += promotions[PromotionType(m)];
    return text;
}

std::string MoveListText(const CMove* list, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += CoordinateText(list[i]);
    }
    return text;
}

CMove GeneratedMove(const CPosition& p, const char* text)
{
    CMove list[MaxMoves];
    int count;
    // In check only evasions are generated; otherwise captures come first and quiet moves are
    // appended after them, and neither list is filtered for legality.
    if (InCheck(p)) {
        count = static_cast<int>(GenerateEvasions(p, list));
    } else {
        count = static_cast<int>(GenerateCaptures(p, list));
        count += static_cast<int>(GenerateQuiet(p, list + count));
    }
    for (int i = 0; i < count; ++i)
        if (CoordinateText(list[i]) == text)
            return list[i];
    ADD_FAILURE() << "no move " << text;
    return 0;
}

CMove LegalMove(CPosition& p, const char* text)
{
    CMove list[MaxMoves];
    const int count = GenerateLegalMoves(p, list);
    for (int i = 0; i < count; ++i)
        if (CoordinateText(list[i]) == text)
            return list[i];
    // An unknown or illegal move gives 0 without failing the test, which leaves the decision to
    // the caller.
    return 0;
}

void PlayMoves(CPosition& p, const char* moves)
{
    std::istringstream words(moves);
    for (std::string word; words >> word;) {
        const CMove m = LegalMove(p, word.c_str());
        // ASSERT_NE returns only from PlayMoves, so the moves after an illegal one are skipped
        // while the caller keeps running.
        ASSERT_NE(m, 0u) << "illegal move " << word;
        MakeMove(p, m);
    }
}
