#include "frontend/book_building.h"

#include <algorithm>
#include <limits>
#include <new>
#include <unordered_map>

#include "core/board/legal_move.h"
#include "core/board/makemove.h"
#include "core/engine/opening_book.h"
#include "core/io/log_file.h"
#include "core/io/output_line.h"
#include "core/io/text_helpers.h"

namespace {

// A progress line every this many games.
constexpr i32 ProgressInterval = 100;

// The number of games that reached each position. A hash map grows with the games file and finds
// a key at once; the order of its entries does not matter, since the keys are distinct and the book
// is sorted by key before it is saved.
class CPositionCounts {
public:
    void Count(u64 key) { ++counts[key]; }

    // 1. The counted positions become the book's entries; the counts are freed first thing after,
    //    since a large games file makes both large.
    // 2. Prune, sort and save, each with its report line.
    void SaveAsBook(const CString& bookFile)
    {
        if (counts.size() > static_cast<std::size_t>(std::numeric_limits<i32>::max()))
            throw std::bad_alloc();
        OpeningBook.Allocate(static_cast<i32>(counts.size()));
        for (const auto& [key, games] : counts)
            OpeningBook.Append(key, games);
        std::unordered_map<u64, i32>().swap(counts);

        PrintLine(OpeningBook.Prune());
        PrintLine(OpeningBook.Sort());
        PrintLine(OpeningBook.Save(bookFile));
    }

private:
    std::unordered_map<u64, i32> counts;
};

void ReportProgress(i32 games)
{
    if (games % ProgressInterval == 0)
        PrintLine(IntToText(games));
}

// The words already played and the word that matched no move, as one line on standard output; in
// the log each word and each blank before "WRONG MOVE: " is a line of its own.
void ReportWrongWord(const CStringArray& words, int played)
{
    CString line;
    for (int i = 0; i < played; ++i) {
        line += words[i];
        line += ' ';
        LogText(words[i], LogOutput);
        LogText(" ", LogOutput);
    }
    const CString wrong = "WRONG MOVE: " + words[played];
    PrintUnloggedLine(line + wrong);
    LogText(wrong, LogOutput);
}

// The games file's lines; false, with one line that says so, when it cannot be read whole. A build
// from nothing, or from the games before a line too long to read, would replace the user's book
// with a smaller one.
bool ReadGamesFile(const CString& gamesFile, CStringArray& lines)
{
    const CTextLinesRead read = ReadTextLines(gamesFile, lines);
    if (!read.readable) {
        PrintLine("Cannot read the games file: " + gamesFile);
        return false;
    }
    if (read.longLine != 0) {
        PrintLine(LongLineText(gamesFile, read.longLine) + ": the book was not changed.");
        return false;
    }
    return true;
}

// The frame both builders share: each line of the games file replayed by `replayLine` from the
// initial position, counting the positions it reaches, and the counts saved as the book.
template <typename ReplayLine>
void BuildBook(CGame& game, const CString& gamesFile, const CString& bookFile, ReplayLine replayLine)
{
    CStringArray lines;
    if (!ReadGamesFile(gamesFile, lines))
        return;
    CPositionCounts counts;
    i32 games = 0;
    for (const CString& line : lines) {
        StartAtInitialPosition(game);
        replayLine(line, counts);
        ReportProgress(++games);
    }
    counts.SaveAsBook(bookFile);
}

}  // namespace

void CreateOpeningBook(CGame& game, const CString& gamesFile, const CString& bookFile)
{
    BuildBook(game, gamesFile, bookFile, [&game](const CString& line, CPositionCounts& counts) {
        CStringArray words;
        SplitWords(line, words);
        const int plies = std::min(words.GetSize(), MaxBookPlies);
        for (int i = 0; i < plies; ++i) {
            const CMove move = LegalMoveFromSan(game.position, words[i]);
            if (move == 0) {
                ReportWrongWord(words, i);
                return;
            }
            MakeMove(game.position, move);
            counts.Count(game.position.hashKey);
        }
    });
}

void CreateOpeningBookOld(CGame& game, const CString& gamesFile, const CString& bookFile)
{
    BuildBook(game, gamesFile, bookFile, [&game](const CString& line, CPositionCounts& counts) {
        const int length = line.GetLength();
        for (int offset = 0; offset + CoordinateMoveLength <= length && offset < MaxBookPlies * CoordinateMoveLength;
             offset += CoordinateMoveLength) {
            // A group that names no square pair gives no move word, and one that the generator would
            // not make, or that leaves the own king attacked, is no legal move: both end the line
            // before the board is touched.
            const CMove move = ParseCoordinateMove(game, line.Mid(offset, CoordinateMoveLength));
            if (!IsLegalMove(game.position, move)) {
                PrintLine(line);
                return;
            }
            MakeMove(game.position, move);
            counts.Count(game.position.hashKey);
        }
    });
}
