/*
 * Sets up the search tables and runs a fixed-depth search at the root by hand. Each legal root
 * move is made, copied into a CSearchPosition and handed to Search, and the root list is reordered
 * between iterations. EnsureSearchTables must have allocated the tables beforehand, and
 * SearchFixedDepth clears them itself through ClearSearchTables. Node counts and the restored flag
 * come back in CFixedSearchResult.
 */
#include "tests/support/search_runner.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "core/board/attacks.h"
#include "core/board/makemove.h"
#include "core/board/verify.h"
#include "core/eval/evaluate.h"
#include "core/eval/pawn_hash.h"
#include "core/search/hash_size.h"
#include "core/search/move_order.h"
#include "core/search/search.h"
#include "core/search/search_clock.h"
#include "core/search/trans_table.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"

void EnsureSearchTables(i32 megabytes)
{
    EnsureTables();
    const i32 entries = HashEntryCount(megabytes, TransTableEntryBytes);
    // Reallocation happens only when the entry count changes.
    if (TransTable.primaryCount != entries)
        TransTable.Allocate(entries);
    const i32 pawnEntries = HashEntryCount(megabytes, PawnHashEntryBytes);
    if (PawnHash.count != pawnEntries)
        PawnHash.Allocate(pawnEntries);
}

void ClearSearchTables()
{
    TransTable.Clear();
    InitHistoryTables();
    ResetEvaluationTables();
}

CFixedSearchResult SearchFixedDepth(CPosition& position, int depth, bool verify)
{
    ClearSearchTables();
    // The largest i32 as a budget, so the clock never ends the search before the depth is reached.
    SearchClock.Start(std::numeric_limits<i32>::max());
    RootAlpha = -FullWindow;
    RootBeta = FullWindow;

    CFixedSearchResult result;
    CMove moves[MaxMoves];
    const int count = GenerateLegalMoves(position, moves);
    if (count == 0) {
        // Without a legal move, bestMove stays 0. A mated side scores -(MateScore + 1) and a
        // stalemated side scores 0.
        result.score = InCheck(position) ? -(MateScore + 1) : 0;
        return result;
    }

    // One child and one copy are reused for every root move.
    auto child = std::make_unique<CSearchPosition>();
    auto before = std::make_unique<CPosition>();
    i32 scores[MaxMoves];
    for (int iteration = 0; iteration < depth; ++iteration) {
        i32 best = -FullWindow;
        int bestIndex = 0;
        for (int i = 0; i < count; ++i) {
            // The position after the root move, with the game's history behind it.
            const u32 oldFlags = MakeMove(position, moves[i]);
            // Each root move counts as one node, and the child's own count is added after its
            // search.
            ++result.nodes;
            CopyPosition(*child, position);
            // The move is unmade before the search, so position stays at the root throughout and
            // only the child holds the moved position.
            UnmakeMove(position, moves[i], oldFlags);
            child->rootDepth = iteration + 1;
            child->nodes = 0;
            child->useTablebases = 1;
            if (verify)
                CopyPosition(*before, *child);

            const auto search = [&](i32 alpha, i32 beta, i32 plies) {
                // Search runs from the child's side, so the window is negated and swapped and the
                // score negated back: a root window of (30, 31) becomes (-31, -30).
                return -Search(*child, -beta, -alpha, plies, 0, 0, true, false);
            };
            i32 v;
            if (iteration == 0) {
                // Zero plies below each move, with the full window for every move, so every score
                // is exact.
                v = search(-FullWindow, FullWindow, 0);
            } else if (i == 0) {
                // best is still -FullWindow at the first move, so this window is fully open too.
                v = search(best, FullWindow, iteration);
            } else {
                // Null window at best. A score above best is a fail high and is searched again
                // with the window open above best: with best 30 the window is (30, 31), and v = 45
                // leads to a search over (30, FullWindow).
                v = search(best, best + 1, iteration);
                if (v > best)
                    v = search(best, FullWindow, iteration);
            }
            result.nodes += child->nodes;
            // restored turns false at the first mismatch and stays false.
            if (verify && !SamePosition(*child, *before))
                result.restored = false;

            scores[i] = v;
            // Ties keep the earlier move as best.
            if (i == 0 || v > best) {
                best = v;
                bestIndex = i;
            }
        }

        // The first iteration's exact scores order the whole list; later the best move goes first.
        if (iteration == 0) {
            // Descending insertion sort. The strict comparison keeps equal scores in their order:
            // scores [10, 30, 30, 5] become [30, 30, 10, 5], with the first 30 still ahead of the
            // second.
            for (int i = 1; i < count; ++i) {
                const CMove move = moves[i];
                const i32 score = scores[i];
                int j = i;
                for (; j > 0 && scores[j - 1] < score; --j) {
                    moves[j] = moves[j - 1];
                    scores[j] = scores[j - 1];
                }
                moves[j] = move;
                scores[j] = score;
            }
        } else {
            // Rotating [0, bestIndex + 1) brings the best move to the front and shifts the moves
            // before it back by one; the rest keep their places. Moves [a, b, c, d] with bestIndex
            // 2 become [c, a, b, d].
            std::rotate(moves, moves + bestIndex, moves + bestIndex + 1);
            std::rotate(scores, scores + bestIndex, scores + bestIndex + 1);
        }
        result.bestMove = moves[0];
        // Overwritten each iteration, so the result carries the last iteration's best move and
        // score.
        result.score = best;
    }
    return result;
}
