#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "core/board/attacks.h"
#include "core/board/makemove.h"
#include "core/board/movegen.h"
#include "core/board/verify.h"
#include "core/eval/evaluate.h"
#include "core/eval/pawn_hash.h"
#include "core/search/move_order.h"
#include "core/search/trans_table.h"
#include "tests/support/evaluation.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"

namespace {

// P = 7 primary and S = 13 secondary entries: small enough to aim keys at slots.
constexpr i32 P = 7;
constexpr i32 S = 13;

class TransTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureEvaluation();
        TransTable.Allocate(P);
        LastPrincipalVariation.RemoveAll();
    }
    void TearDown() override
    {
        InitTransTable();
        LastPrincipalVariation.RemoveAll();
        InitHistoryTables();
    }
};

// Keys of one primary slot (2) with different secondary slots.
constexpr u64 KeyA = 2;       // primary 2, secondary 2
constexpr u64 KeyB = 2 + 7;   // primary 2, secondary 9
constexpr u64 KeyC = 2 + 14;  // primary 2, secondary 3

TEST_F(TransTableTest, AllocateSizesTheTiers)
{
    EXPECT_EQ(TransTable.primaryCount, P);
    EXPECT_EQ(TransTable.secondaryCount, S);
    for (i32 i = 0; i < P + S; ++i)
        EXPECT_EQ(TransTable.Entry(i).flags, 0) << i;
    EXPECT_EQ(TransTable.Probe(KeyA), -1);
    // A count of 0 would divide by zero at the first store: the table keeps one entry at least.
    TransTable.Allocate(0);
    EXPECT_EQ(TransTable.primaryCount, 1);
    EXPECT_EQ(TransTable.secondaryCount, 1);
}

// Slots are the key modulo the entry counts as unsigned 64-bit numbers: no mask, no truncation to 32
// bits, no signed remainder.
TEST_F(TransTableTest, SlotsAreTheKeyModuloTheCount)
{
    const u64 keys[] = {0, 6, 7, 23, 0x123456789ULL, 0x8000000000000001ULL, 0xFFFFFFFFFFFFFFFFULL};
    for (const u64 key : keys) {
        TransTable.Clear();
        TransTable.Store(key, 77, 10, 1, BoundExact, false);
        EXPECT_EQ(TransTable.Probe(key), static_cast<i32>(key % P)) << key;
        // A shallower result of the same search for another key of that slot goes to the secondary
        // tier.
        const u64 other = key < 7000 ? key + 7000 : key - 7000;
        TransTable.Store(other, 78, 11, 0, BoundExact, false);
        EXPECT_EQ(TransTable.Probe(other), P + static_cast<i32>(other % S)) << key;
    }
}

// The replacement rule, one case per row: what is in the primary slot before, what is stored, and
// where each key is found afterwards (-1: gone).
TEST_F(TransTableTest, Replacement)
{
    const struct {
        const char* name;
        u64 oldKey;
        i32 oldDepth;
        u32 oldAge;
        u64 newKey;
        i32 newDepth;
        i32 oldFoundAt;
        i32 newFoundAt;
    } cases[] = {
        // Shallower, same key, current search: to the secondary tier; a probe still finds the deeper.
        {"same key shallower", KeyA, 5, 3, KeyA, 3, 2, 2},
        // Same key from the previous search: overwritten, nothing copied (same key).
        {"same key older", KeyA, 5, 2, KeyA, 3, 2, 2},
        // Other key, older search: the old entry moves to its own secondary slot unchanged.
        {"other key older", KeyA, 5, 2, KeyB, 3, P + 2, 2},
        // Equal depth and current age replaces; the displaced key goes to the secondary tier.
        {"other key equal depth", KeyA, 4, 3, KeyB, 4, P + 2, 2},
        {"other key deeper", KeyA, 4, 3, KeyB, 6, P + 2, 2},
        // A deeper entry of the current search stays; the new one goes to its secondary slot.
        {"other key shallower", KeyA, 5, 3, KeyB, 3, 2, P + 9},
    };
    for (const auto& c : cases) {
        TransTable.Clear();
        TransTable.age = c.oldAge;
        TransTable.Store(c.oldKey, 111, -20, static_cast<std::int8_t>(c.oldDepth), BoundLower, true);
        TransTable.age = 3;
        TransTable.Store(c.newKey, 222, 30, static_cast<std::int8_t>(c.newDepth), BoundUpper, false);

        if (c.oldKey != c.newKey) {
            const i32 oldIndex = TransTable.Probe(c.oldKey);
            EXPECT_EQ(oldIndex, c.oldFoundAt) << c.name;
            if (oldIndex >= 0) {
                const CTransEntry& e = TransTable.Entry(oldIndex);
                // Moved unchanged: its own age and single-reply bit.
                EXPECT_EQ(e.move, 111u) << c.name;
                EXPECT_EQ(e.depth, c.oldDepth) << c.name;
                EXPECT_EQ(e.flags, BoundLower | SingleReplyFlag | (c.oldAge << AgeShift)) << c.name;
                EXPECT_EQ(TransTable.Score(oldIndex), -20) << c.name;
            }
        }
        const i32 newIndex = TransTable.Probe(c.newKey);
        EXPECT_EQ(newIndex, c.newFoundAt) << c.name;
        const CTransEntry& found = TransTable.Entry(newIndex);
        const bool refused = c.oldKey == c.newKey && c.oldAge == 3 && c.newDepth < c.oldDepth;
        EXPECT_EQ(found.move, refused ? 111u : 222u) << c.name;
        if (c.oldKey == c.newKey && !refused) {
            // Nothing went to the secondary tier.
            for (i32 s = 0; s < S; ++s)
                EXPECT_EQ(TransTable.Entry(P + s).flags, 0) << c.name;
        }
    }
}

TEST_F(TransTableTest, EntryFieldsAndSecondaryScore)
{
    TransTable.age = 9;
    TransTable.Store(KeyA, 0x123456, 19000, 7, BoundExact, true);
    TransTable.Store(KeyA, 0x654321, -20031, 2, BoundUpper, false);  // shallower: secondary
    const CTransEntry& primary = TransTable.Entry(2);
    EXPECT_EQ(primary.key, KeyA);
    EXPECT_EQ(primary.move, 0x123456u);
    EXPECT_EQ(primary.depth, 7);
    EXPECT_EQ(primary.Bound(), BoundExact);
    EXPECT_TRUE(primary.SingleReply());
    EXPECT_EQ(primary.Age(), 9u);
    EXPECT_EQ(primary.flags & 0x80, 0);
    EXPECT_EQ(TransTable.Score(2), 19000);
    // Found only in the secondary tier: index P + slot, score sign-extended.
    TransTable.Store(KeyC, 1, -20031, 1, BoundUpper, false);  // also shallower than the primary
    EXPECT_EQ(TransTable.Probe(KeyC), P + 3);
    EXPECT_EQ(TransTable.Score(P + 3), -20031);
    EXPECT_EQ(TransTable.Entry(P + 3).Bound(), BoundUpper);
}

// The age is four bits: an entry written 16 searches ago counts as the current search's again.
TEST_F(TransTableTest, AgeWraps)
{
    const struct {
        u32 writtenAt;
        u32 searches;  // searches started since
        bool current;
    } cases[] = {{15, 1, false}, {3, 16, true}, {3, 15, false}, {0, 32, true}, {14, 1, false}};
    auto start = PositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    for (const auto& c : cases) {
        TransTable.Clear();
        TransTable.age = c.writtenAt;
        TransTable.Store(KeyA, 1, 0, 5, BoundExact, false);
        for (u32 i = 0; i < c.searches; ++i)
            ResetSearchTables(*start, false);
        TransTable.Store(KeyA, 2, 0, 3, BoundExact, false);
        // Current: the shallower store is refused by the primary tier.
        EXPECT_EQ(TransTable.Entry(2).move, c.current ? 1u : 2u) << c.writtenAt << " + " << c.searches;
    }
}

TEST_F(TransTableTest, CountersSaturate)
{
    TransTable.Store(KeyA, 1, 0, 1, BoundExact, false);
    TransTable.probes = CounterLimit - 2;
    TransTable.hits = 40;
    EXPECT_EQ(TransTable.Probe(KeyA), 2);  // probes now below the limit: the hit counts
    EXPECT_EQ(TransTable.probes, CounterLimit - 1);
    EXPECT_EQ(TransTable.hits, 41);
    EXPECT_EQ(TransTable.Probe(KeyA), 2);  // probes reach the limit: the hit no longer counts
    EXPECT_EQ(TransTable.probes, CounterLimit);
    EXPECT_EQ(TransTable.hits, 41);
    EXPECT_EQ(TransTable.Probe(KeyB), -1);
    EXPECT_EQ(TransTable.Probe(KeyA), 2);
    EXPECT_EQ(TransTable.probes, CounterLimit);
    EXPECT_EQ(TransTable.hits, 41);

    TransTable.Clear();
    EXPECT_EQ(TransTable.probes, 0);
    EXPECT_EQ(TransTable.hits, 0);
    EXPECT_EQ(TransTable.age, 0u);
    EXPECT_EQ(TransTable.Probe(KeyA), -1);
}

// ---- HashLineRepeats ----

// Stores, along the line of coordinate moves from `p`, each move under the key of the position it
// is played in; `p` is left as it was.
void StoreLine(CPosition& p, const char* moves)
{
    auto walk = std::make_unique<CPosition>();
    CopyPosition(*walk, p);
    std::string text(moves);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const CMove m = LegalMove(*walk, text.substr(at, end - at).c_str());
        ASSERT_NE(m, 0u) << text.substr(at, end - at);
        TransTable.Store(walk->hashKey, m, 0, 1, BoundExact, false);
        MakeMove(*walk, m);
        at = end + 1;
    }
}

TEST_F(TransTableTest, HashLineRepeats)
{
    TransTable.Allocate(1021);
    const char* start = "r1bqkbnr/pppppppp/2n5/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq -";
    const struct {
        const char* name;
        const char* played;  // moves made before the walk
        const char* line;    // moves stored in the table from there
        CMove stored;        // or this move stored for the position itself
        bool repeats;
        bool walks;          // a move of the line is made (one more probe is counted)
    } cases[] = {
        {"knights back home", "", "f3g1 c6b8 g1f3 b8c6", 0, true, true},
        {"line ends before the cycle closes", "", "f3g1 c6b8 g1f3", 0, false, true},
        {"into a position of the game", "f3g1 c6b8", "g1f3 b8c6", 0, true, true},
        {"a capture ends the walk", "f3e5", "c6e5", 0, false, false},
        {"a pawn move ends the walk", "", "e2e4 c6b8 f3g1 b8c6", 0, false, false},
        {"castling ends the walk", "e2e4 e7e5 f1c4 g8f6", "e1g1 f6g8 f1e1 g8f6", 0, false, false},
        {"a move that does not fit ends the walk", "", "", BuildMove(G1, F3, Knight), false, false},
    };
    for (const auto& c : cases) {
        TransTable.Clear();
        auto p = PositionFromFen(start);
        PlayMoves(*p, c.played);
        if (c.stored)
            TransTable.Store(p->hashKey, c.stored, 0, 1, BoundExact, false);
        else
            StoreLine(*p, c.line);
        auto before = std::make_unique<CPosition>();
        CopyPosition(*before, *p);
        const i32 index = TransTable.Probe(p->hashKey);
        ASSERT_NE(index, -1) << c.name;
        const i32 probes = TransTable.probes;
        EXPECT_EQ(HashLineRepeats(*p, index), c.repeats) << c.name;
        std::string why;
        EXPECT_TRUE(SamePosition(*p, *before, &why)) << c.name << ": " << why;
        EXPECT_EQ(TransTable.probes > probes, c.walks) << c.name;
    }

    auto p = PositionFromFen(start);
    EXPECT_FALSE(HashLineRepeats(*p, -1));
}

// The walk stops where the history is full and answers false there; one ply more room and the same
// cycle is found.
TEST_F(TransTableTest, HashLineRepeatsStopsAtTheEndOfTheHistory)
{
    TransTable.Allocate(1021);
    const char* start = "r1bqkbnr/pppppppp/2n5/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq -";
    auto p = PositionFromFen(start);
    StoreLine(*p, "f3g1 c6b8 g1f3 b8c6");
    for (const int room : {3, 4, 5, 0}) {
        auto q = PositionFromFen(start);
        // A long game of null moves: nothing before the walk counts for the repetition.
        q->ply = HistorySize - 1 - room;
        for (int i = 0; i < q->ply; ++i) {
            q->moveHistory[i] = 0;
            q->keyHistory[i] = 0;
        }
        q->keyHistory[q->ply] = q->hashKey;
        auto before = std::make_unique<CPosition>();
        CopyPosition(*before, *q);
        const i32 index = TransTable.Probe(q->hashKey);
        ASSERT_NE(index, -1);
        EXPECT_EQ(HashLineRepeats(*q, index), room >= 4) << "room " << room;
        EXPECT_EQ(q->ply, HistorySize - 1 - room);
        EXPECT_TRUE(SamePosition(*q, *before)) << "room " << room;
    }
}

// ---- Seeding and the reset before a search ----

// The moves of a blank-separated coordinate list along `p` (left unchanged). A word that is not
// legal where it stands takes the move an earlier equal word was read as, and is not played.
std::vector<CMove> ReadLine(const CPosition& p, const char* words)
{
    auto walk = std::make_unique<CPosition>();
    CopyPosition(*walk, p);
    std::vector<CMove> moves;
    std::map<std::string, CMove> seen;
    std::istringstream in(words);
    for (std::string word; in >> word;) {
        CMove m = LegalMove(*walk, word.c_str());
        if (m) {
            seen[word] = m;
            MakeMove(*walk, m);
        } else {
            m = seen[word];
        }
        moves.push_back(m);
    }
    return moves;
}

int OccupiedEntries()
{
    int occupied = 0;
    for (i32 i = 0; i < TransTable.primaryCount + TransTable.secondaryCount; ++i)
        occupied += TransTable.Entry(i).Bound() != BoundEmpty;
    return occupied;
}

TEST_F(TransTableTest, SeedPrincipalVariation)
{
    TransTable.Allocate(1021);
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    const char* shuffle = "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 "
                          "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 "
                          "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8";
    const struct {
        const char* name;
        const char* fen;
        const char* variation;
        int played;    // moves of the variation made on the position before seeding
        int stored;    // moves stored, from the first unplayed one
        int evasions;  // index among the stored moves whose position has a single reply, -1 none
        int entries;   // entries occupied afterwards
    } cases[] = {
        {"whole line", start, "e2e4 e7e5 g1f3 b8c6", 0, 4, -1, 4},
        {"first move already played", start, "e2e4 e7e5 g1f3 b8c6", 1, 3, -1, 3},
        {"stops at a move that does not fit", start, "e2e4 e7e5 e2e4 b8c6", 0, 2, -1, 2},
        {"first two do not fit", start, "e2e4 e2e4 g1f3", 1, 0, -1, 0},
        {"single reply to check", "7k/5rpp/8/8/8/8/R7/4K3 w - -", "a2a8 f7f8 a8f8", 0, 3, 1, 3},
        // 40 moves: at most the 32 search plies are made; four positions recur.
        {"longer than the search", start, shuffle, 0, 32, -1, 4},
        {"empty", start, "", 0, 0, -1, 0},
    };
    for (const auto& c : cases) {
        TransTable.Clear();
        auto p = PositionFromFen(c.fen);
        const std::vector<CMove> line = ReadLine(*p, c.variation);
        LastPrincipalVariation.RemoveAll();
        for (const CMove m : line)
            LastPrincipalVariation.Add(m);
        for (int i = 0; i < c.played; ++i)
            MakeMove(*p, line[static_cast<size_t>(i)]);
        auto before = std::make_unique<CPosition>();
        CopyPosition(*before, *p);

        TransTable.SeedPrincipalVariation(*p);

        std::string why;
        EXPECT_TRUE(SamePosition(*p, *before, &why)) << c.name << ": " << why;
        EXPECT_EQ(OccupiedEntries(), c.entries) << c.name;
        EXPECT_EQ(TransTable.probes, 0) << c.name;
        // Each stored move sits under the key of its position: exact, depth 0, the evaluation.
        auto walk = std::make_unique<CPosition>();
        CopyPosition(*walk, *p);
        for (int i = 0; i < c.stored && i < 4; ++i) {
            const CMove m = line[static_cast<size_t>(c.played + i)];
            const i32 index = TransTable.Probe(walk->hashKey);
            ASSERT_NE(index, -1) << c.name << " move " << i;
            const CTransEntry& e = TransTable.Entry(index);
            EXPECT_EQ(e.move, m) << c.name << " move " << i;
            EXPECT_EQ(e.depth, 0) << c.name;
            EXPECT_EQ(e.Bound(), BoundExact) << c.name;
            EXPECT_EQ(e.SingleReply(), i == c.evasions) << c.name << " move " << i;
            EXPECT_EQ(e.Age(), TransTable.age) << c.name;
            EXPECT_EQ(e.score, Evaluate(*walk, -30000, 30000, -1)) << c.name << " move " << i;
            MakeMove(*walk, m);
        }
        if (c.stored < 4) {
            EXPECT_EQ(TransTable.Probe(walk->hashKey), -1) << c.name << ": stored past the end";
        }
    }
}

TEST_F(TransTableTest, ResetSearchTables)
{
    TransTable.Allocate(1021);
    for (const bool seed : {true, false}) {
        auto p = PositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
        const std::vector<CMove> line = ReadLine(*p, "e2e4 e7e5");
        LastPrincipalVariation.RemoveAll();
        for (const CMove m : line)
            LastPrincipalVariation.Add(m);
        TransTable.Clear();
        TransTable.age = 15;
        TransTable.Store(0x1234, 5, 0, 9, BoundExact, false);
        TransTable.probes = 100;
        TransTable.hits = 50;
        HistoryTable[E2][E4] = 99;
        KillerMoves.first[2] = line[0];
        KillerMoves.second[5] = line[1];
        Evaluate(*p, -30000, 30000, -1);  // fills a pawn entry
        ASSERT_GT(PawnHash.probes, 0);
        LazyMargin = 333;
        DeltaMargin = 444;

        ResetSearchTables(*p, seed);

        EXPECT_EQ(TransTable.age, 0u);
        EXPECT_EQ(TransTable.probes, 0);
        EXPECT_EQ(TransTable.hits, 0);
        EXPECT_NE(TransTable.Probe(0x1234), -1);  // ageing, not clearing
        const i32 seeded = TransTable.Probe(p->hashKey);
        EXPECT_EQ(seeded != -1, seed);
        if (seeded != -1) {
            EXPECT_EQ(TransTable.Entry(seeded).move, line[0]);
        }
        EXPECT_EQ(HistoryTable[E2][E4], 0);
        EXPECT_EQ(KillerMoves.first[2], 0u);
        EXPECT_EQ(KillerMoves.second[5], 0u);
        EXPECT_EQ(LazyMargin, 100);
        EXPECT_EQ(DeltaMargin, 100);
        // Not even the entries seeding's evaluations filled survive.
        EXPECT_EQ(PawnHash.probes, 0);
        EXPECT_EQ(PawnHash.hits, 0);
        for (i32 i = 0; i < PawnHash.count; ++i)
            ASSERT_EQ(PawnHash.entries[i].valid, 0) << i;
    }
}

}  // namespace
