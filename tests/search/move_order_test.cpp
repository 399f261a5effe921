#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/board/attacks.h"
#include "core/board/makemove.h"
#include "core/board/movegen.h"
#include "core/board/verify.h"
#include "core/search/move_order.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"
#include "tests/support/perft_positions.h"

namespace {

std::unique_ptr<CSearchPosition> SearchPositionFromFen(const char* fen)
{
    auto p = PositionFromFen(fen);
    auto s = std::make_unique<CSearchPosition>();
    CopyPosition(*s, *p);
    return s;
}


std::vector<CMove> Drain(CMovePicker& picker)
{
    std::vector<CMove> moves;
    for (CMove m; (m = NextMove(picker)) != 0;)
        moves.push_back(m);
    return moves;
}

std::string Text(const std::vector<CMove>& moves)
{
    return MoveListText(moves.data(), static_cast<int>(moves.size()));
}

class MoveOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTables();
        InitHistoryTables();
    }
    void TearDown() override { InitHistoryTables(); }
};

TEST_F(MoveOrder, StaticExchange)
{
    const struct {
        const char* fen;
        const char* capture;
        i32 expected;
    } cases[] = {
        // A pawn takes a knight that a pawn defends: 300, then the pawn is lost.
        {"4k3/8/3p4/4n3/3P4/8/8/4K3 w - -", "d4e5", 200},
        // A rook takes a pawn that a pawn defends.
        {"4k3/8/3p4/4p3/8/8/8/4R1K1 w - -", "e1e5", -400},
        // En passant finds nothing on the target square.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 0},
        {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6", "e5d6", -100},
        // The rook behind the capturer joins in, so the defending rook cannot take back profitably.
        {"4k3/4r3/8/4p3/8/8/4R3/4R1K1 w - -", "e2e5", 100},
        // A bishop behind the capturing pawn, seen through it.
        {"4k3/8/2p5/3n4/4P3/5B2/8/4K3 w - -", "e4d5", 300},
        // The king is an attacker worth 20000: it wins the queen here...
        {"8/8/4k3/3p4/8/8/8/3QK3 w - -", "d1d5", -800},
        // ...but never steps onto a square the other side still covers.
        {"8/8/4k3/3p4/8/8/3R4/3QK3 w - -", "d2d5", 100},
        // A pawn on the seventh rank takes back on the last rank.
        {"3R2k1/4P3/2n5/8/8/8/8/6K1 b - -", "c6d8", 200},
        {"3R2k1/8/2n5/8/8/8/8/6K1 b - -", "c6d8", 500},
        // Black to move: the exchange is seen from Black's side.
        {"4k3/8/3p4/4P3/5N2/8/8/4K3 b - -", "d6e5", 100},
    };
    for (const auto& c : cases) {
        auto p = PositionFromFen(c.fen);
        const CMove m = GeneratedMove(*p, c.capture);
        EXPECT_EQ(StaticExchange(*p, MoveFrom(m), MoveTo(m)), c.expected) << c.fen << " " << c.capture;
    }
}

// More than 32 pieces reach one square, x-rays included: set-up boards the FEN reader would refuse.
// Queens fill every line through d4 and knights every knight square; the colours of the rays decide
// who makes the last of 34 or 35 captures, and with it the result.
TEST_F(MoveOrder, StaticExchangeWithMoreAttackersThanPieces)
{
    const struct {
        int whiteRays[4];  // steps of the rays that hold White's queens
        int captures;
        i32 expected;
    } cases[] = {
        // White: 14 queens and 4 knights, Black 13 and 4. White makes the 35th capture, so Black
        // loses by every recapture and the knight keeps the queen.
        {{8, 1, -7, -9}, 35, 900},
        // White: 13 queens, Black 14: Black would have the last word, so White stops after the
        // knights: it wins the queen for a knight.
        {{-8, -1, 9, -7}, 34, 600},
    };
    const int steps[8] = {8, -8, 1, -1, 9, -9, 7, -7};
    for (const auto& c : cases) {
        CPosition p;
        SetEmptyPosition(p);
        auto put = [&p](int square, int piece) {
            p.board[square] = piece;
            PutPiece(p, square, piece);
        };
        put(H2, King);
        put(A2, -King);
        put(D4, -Queen);
        int attackers = 8;
        for (const int step : steps) {
            const bool white = std::find(std::begin(c.whiteRays), std::end(c.whiteRays), step) != std::end(c.whiteRays);
            for (int s = D4 + step, previous = D4; s >= 0 && s < 64 && KingDistance[s][previous] == 1;
                 previous = s, s += step) {
                put(s, white ? Queen : -Queen);
                ++attackers;
            }
        }
        for (const int s : {B3, C2, E2, F3})
            put(s, Knight);
        for (const int s : {B5, C6, E6, F5})
            put(s, -Knight);
        p.keyHistory[0] = p.hashKey;
        std::string why;
        ASSERT_TRUE(VerifyPosition(p, &why)) << why;
        ASSERT_EQ(attackers, 35);
        ASSERT_EQ(PopCount(p.allPieces), 38);
        EXPECT_EQ(StaticExchange(p, B3, D4), c.expected) << c.captures << " captures";
    }
}

TEST_F(MoveOrder, Comparators)
{
    // QxQ and RxR both gain 0: the exchange decides (the queen on d5 is defended, the rook is not).
    auto p = PositionFromFen("4k3/8/2p5/3q3r/8/8/7R/3QK3 w - -");
    const CMove qxq = GeneratedMove(*p, "d1d5");
    const CMove rxr = GeneratedMove(*p, "h2h5");
    EXPECT_EQ(MaterialGain(qxq), 0);
    EXPECT_EQ(MaterialGain(rxr), 0);
    EXPECT_TRUE(CaptureBetter(*p, rxr, qxq));
    EXPECT_FALSE(CaptureBetter(*p, qxq, rxr));

    // Gains: a promotion counts the new piece and the taken one, less the pawn.
    auto q = PositionFromFen("1r2k3/P7/8/8/8/8/n7/R3K3 w - -");
    EXPECT_EQ(MaterialGain(GeneratedMove(*q, "a7a8q")), 800);
    EXPECT_EQ(MaterialGain(GeneratedMove(*q, "a7b8n")), 700);
    EXPECT_EQ(MaterialGain(GeneratedMove(*q, "a1a2")), 0);  // worth less than the rook: 0

    // A capture and a quiet evasion of equal gain skip the exchange key: history decides.
    auto check = PositionFromFen("4k3/8/8/8/8/8/3q4/R3K3 w - -");
    ASSERT_TRUE(InCheck(*check));
    const CMove kxq = GeneratedMove(*check, "e1d2");
    const CMove kf1 = GeneratedMove(*check, "e1f1");
    EXPECT_EQ(MaterialGain(kxq), 0);  // king worth more than the queen: taken as 0
    HistoryTable[E1][F1] = 5;
    EXPECT_TRUE(CaptureBetter(*check, kf1, kxq));
    HistoryTable[E1][D2] = 5;
    // Equal history: the piece-square gain decides, and equals give no winner either way.
    const i32 pstF1 = PieceSquareDelta[8 + King][E1][F1];
    const i32 pstD2 = PieceSquareDelta[8 + King][E1][D2];
    EXPECT_EQ(CaptureBetter(*check, kf1, kxq), pstF1 > pstD2);
    EXPECT_EQ(CaptureBetter(*check, kxq, kf1), pstD2 > pstF1);

    // Quiet moves: history first, then piece-square gain for the side to move.
    auto start = PositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const CMove nf3 = GeneratedMove(*start, "g1f3");
    const CMove a3 = GeneratedMove(*start, "a2a3");
    EXPECT_EQ(QuietBetter(*start, nf3, a3), PieceSquareDelta[8 + Knight][G1][F3] > PieceSquareDelta[8 + Pawn][A2][A3]);
    HistoryTable[A2][A3] = 1;
    EXPECT_TRUE(QuietBetter(*start, a3, nf3));
    EXPECT_FALSE(QuietBetter(*start, nf3, a3));
    EXPECT_FALSE(QuietBetter(*start, a3, a3));
}

TEST_F(MoveOrder, HistoryAndKillers)
{
    const CMove quiet = BuildMove(G1, F3, Knight);
    const CMove other = BuildMove(B1, C3, Knight);
    RecordCutoffMove(quiet, 5, 3);
    EXPECT_EQ(HistoryTable[G1][F3], 25);
    EXPECT_EQ(KillerMoves.first[3], quiet);
    EXPECT_EQ(KillerMoves.second[3], 0u);
    RecordCutoffMove(quiet, 2, 3);  // equal to the first killer: the killers stay
    EXPECT_EQ(HistoryTable[G1][F3], 29);
    EXPECT_EQ(KillerMoves.second[3], 0u);
    RecordCutoffMove(other, 0, 3);  // a quiescence result counts 0 but still becomes a killer
    EXPECT_EQ(HistoryTable[B1][C3], 0);
    EXPECT_EQ(KillerMoves.first[3], other);
    EXPECT_EQ(KillerMoves.second[3], quiet);
    EXPECT_EQ(KillerMoves.first[2], 0u);

    // Captures, promotions and the empty move change nothing.
    RecordCutoffMove(BuildMove(D4, E5, Pawn, Knight), 4, 3);
    RecordCutoffMove(BuildMove(A7, A8, Pawn, 0, Queen), 4, 3);
    RecordCutoffMove(0, 4, 3);
    EXPECT_EQ(HistoryTable[D4][E5], 0);
    EXPECT_EQ(HistoryTable[A7][A8], 0);
    EXPECT_EQ(KillerMoves.first[3], other);

    // A day of analysis piles up more than an i32 holds: the entry stops at the top.
    HistoryTable[G1][F3] = std::numeric_limits<i32>::max() - 10;
    RecordCutoffMove(quiet, 5, 3);
    EXPECT_EQ(HistoryTable[G1][F3], std::numeric_limits<i32>::max());
    RecordCutoffMove(quiet, 60, 3);
    EXPECT_EQ(HistoryTable[G1][F3], std::numeric_limits<i32>::max());

    InitHistoryTables();
    EXPECT_EQ(HistoryTable[G1][F3], 0);
    EXPECT_EQ(KillerMoves.first[3], 0u);
    EXPECT_EQ(KillerMoves.second[3], 0u);
}

TEST_F(MoveOrder, PickerStages)
{
    // Captures best first after the hash move, then the killers, then the quiet moves; the hash
    // move and the killers are not repeated.
    auto p = SearchPositionFromFen("4k3/8/3p4/2n1r3/3P4/8/4P3/R3K2R w KQ -");
    const CMove hash = GeneratedMove(*p, "d4c5");
    const CMove k1 = GeneratedMove(*p, "h1h5");
    const CMove k2 = GeneratedMove(*p, "e1g1");
    KillerMoves.first[4] = k1;
    KillerMoves.second[4] = k2;
    CMovePicker picker(*p, 4, hash, false, false);
    std::vector<CMove> moves = Drain(picker);
    ASSERT_GE(moves.size(), 4u);
    EXPECT_EQ(Text({moves.begin(), moves.begin() + 4}), "d4c5 d4e5 h1h5 e1g1");
    EXPECT_EQ(std::count(moves.begin(), moves.end(), hash), 1);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), k1), 1);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), k2), 1);
    EXPECT_EQ(NextMove(picker), 0u);

    // A quiet hash move is not repeated among the quiet moves; a killer equal to it is handed out
    // a second time at its own stage.
    CMovePicker again(*p, 4, k1, false, false);
    moves = Drain(again);
    EXPECT_EQ(Text({moves.begin(), moves.begin() + 5}), "h1h5 d4e5 d4c5 h1h5 e1g1");
    EXPECT_EQ(std::count(moves.begin(), moves.end(), k1), 2);

    // A killer that does not fit the position is skipped.
    KillerMoves.first[4] = BuildMove(B1, C3, Knight);
    CMovePicker skip(*p, 4, 0, false, false);
    moves = Drain(skip);
    EXPECT_EQ(Text({moves.begin(), moves.begin() + 3}), "d4e5 d4c5 e1g1");
    EXPECT_EQ(skip.killer1, 0u);
    EXPECT_EQ(skip.killer2, k2);
}

TEST_F(MoveOrder, PickerInCheck)
{
    // The table's single-reply bit: only the hash move, nothing generated.
    auto p = SearchPositionFromFen("4k3/8/8/8/8/8/3q4/R3K3 w - -");
    const CMove kxq = GeneratedMove(*p, "e1d2");
    CMovePicker only(*p, 0, kxq, true, true);
    EXPECT_EQ(NextMove(only), kxq);
    EXPECT_EQ(NextMove(only), 0u);
    EXPECT_EQ(only.count, 1);

    // Without the bit the evasions follow, the hash move not among them.
    CMovePicker all(*p, 0, kxq, true, false);
    const std::vector<CMove> moves = Drain(all);
    EXPECT_EQ(moves.front(), kxq);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), kxq), 1);
    CMove list[MaxMoves];
    EXPECT_EQ(moves.size(), GenerateEvasions(*p, list));

    // No hash move: the set-up generates the evasions; one evasion makes a single reply.
    auto single = SearchPositionFromFen("R6k/6pp/8/8/8/7K/8/1r6 b - -");
    CMovePicker forced(*single, 0, 0, true, false);
    EXPECT_EQ(forced.stage, StageCaptures);
    EXPECT_EQ(forced.count, 1);
    EXPECT_TRUE(forced.singleReply);
    EXPECT_EQ(CoordinateText(NextMove(forced)), "b1b8");
    EXPECT_EQ(NextMove(forced), 0u);
    // An implausible hash move counts as none.
    CMovePicker stale(*single, 0, BuildMove(A1, A2, Rook), true, false);
    EXPECT_EQ(stale.hashMove, 0u);
    EXPECT_EQ(stale.count, 1);
}

// ---- The picker over every node of perft trees ----

struct CStageCheck {
    std::string failure;
    int nodes = 0;
};

// Does the comparator on this stage's moves break transitivity (x > y > z but not x > z)? Only
// then may the selection hand out a move before one that beats it.
template <class Better>
bool Intransitive(const std::vector<CMove>& moves, Better better)
{
    for (const CMove x : moves)
        for (const CMove y : moves)
            if (better(x, y))
                for (const CMove z : moves)
                    if (better(y, z) && !better(x, z))
                        return true;
    return false;
}

template <class Better>
std::string CheckStageOrder(const std::vector<CMove>& stage, Better better)
{
    for (size_t i = 0; i < stage.size(); ++i)
        for (size_t j = i + 1; j < stage.size(); ++j)
            if (better(stage[j], stage[i]) && !Intransitive(stage, better))
                return CoordinateText(stage[j]) + " handed out after " + CoordinateText(stage[i]);
    return {};
}

std::vector<CMove> Sorted(std::vector<CMove> moves)
{
    std::sort(moves.begin(), moves.end());
    return moves;
}

std::vector<CMove> Without(std::vector<CMove> moves, CMove m)
{
    const auto it = std::find(moves.begin(), moves.end(), m);
    if (it != moves.end())
        moves.erase(it);
    return moves;
}

// Runs one picker at this node and compares what it hands out with the generated moves and the
// staged order. Returns an empty text when all is well.
std::string CheckNode(CSearchPosition& p, int ply, CMove hash, CMove k1, CMove k2, bool entrySingle)
{
    const bool inCheck = InCheck(p);
    CMove list[MaxMoves];
    std::vector<CMove> captures, quiet, evasions;
    if (inCheck) {
        evasions.assign(list, list + GenerateEvasions(p, list));
    } else {
        captures.assign(list, list + GenerateCaptures(p, list));
        quiet.assign(list, list + GenerateQuiet(p, list));
    }
    KillerMoves.first[ply] = k1;
    KillerMoves.second[ply] = k2;

    CMovePicker picker(p, ply, hash, inCheck, entrySingle);
    const std::vector<CMove> out = Drain(picker);
    if (NextMove(picker) != 0)
        return "a move after the end";
    // Search walks the list after the last move: it must hold exactly what was handed out.
    if (std::vector<CMove>(picker.list, picker.list + picker.count) != out)
        return "the list differs from the moves handed out";

    const bool hashUsed = IsMovePlausible(p, hash, inCheck);
    size_t at = 0;
    auto segment = [&](size_t n) {
        std::vector<CMove> part(out.begin() + static_cast<long>(std::min(at, out.size())),
                                out.begin() + static_cast<long>(std::min(at + n, out.size())));
        at += n;
        return part;
    };
    if (hashUsed && segment(1) != std::vector<CMove>{hash})
        return "hash move not first";

    if (inCheck) {
        if (hashUsed && entrySingle)
            return out.size() == 1 ? "" : "moves after a single reply";
        if (!hashUsed && picker.singleReply != (entrySingle || evasions.size() == 1))
            return "single-reply flag";
        const std::vector<CMove> rest = hashUsed ? Without(evasions, hash) : evasions;
        const std::vector<CMove> stage = segment(rest.size());
        if (Sorted(stage) != Sorted(rest) || at != out.size())
            return "evasions differ: " + Text(out);
        return CheckStageOrder(stage, [&p](CMove a, CMove b) { return CaptureBetter(p, a, b); });
    }

    if (hashUsed && std::find(captures.begin(), captures.end(), hash) == captures.end() &&
        std::find(quiet.begin(), quiet.end(), hash) == quiet.end())
        return "plausible hash move not generated";
    const std::vector<CMove> captureStage = segment(Without(captures, hash).size());
    if (Sorted(captureStage) != Sorted(Without(captures, hash)))
        return "captures differ: " + Text(out);
    std::string order = CheckStageOrder(captureStage, [&p](CMove a, CMove b) { return CaptureBetter(p, a, b); });
    if (!order.empty())
        return order;

    std::vector<CMove> restQuiet = Without(quiet, hash);
    for (const CMove killer : {k1, k2}) {
        if (killer == 0 || !IsMovePlausible(p, killer, false))
            continue;
        if (std::find(quiet.begin(), quiet.end(), killer) == quiet.end())
            return "plausible killer not generated";
        if (segment(1) != std::vector<CMove>{killer})
            return "killer out of place: " + Text(out);
        restQuiet = Without(restQuiet, killer);
    }
    const std::vector<CMove> quietStage = segment(restQuiet.size());
    if (Sorted(quietStage) != Sorted(restQuiet) || at != out.size())
        return "quiet moves differ: " + Text(out);
    return CheckStageOrder(quietStage, [&p](CMove a, CMove b) { return QuietBetter(p, a, b); });
}

// Every node of the tree, with hash moves and killers drawn from the node's own moves, from its
// parent's and from nowhere.
void WalkTree(CSearchPosition& p, int depth, int ply, CStageCheck& check, CMove parentMove)
{
    CMove legal[MaxMoves];
    const int count = GenerateLegalMoves(p, legal);
    CMove pseudo[MaxMoves];
    const bool inCheck = InCheck(p);
    int pseudoCount = 0;
    if (inCheck) {
        pseudoCount = static_cast<int>(GenerateEvasions(p, pseudo));
    } else {
        pseudoCount = static_cast<int>(GenerateCaptures(p, pseudo));
        pseudoCount += static_cast<int>(GenerateQuiet(p, pseudo + pseudoCount));
    }
    std::vector<CMove> quiet;
    for (int i = 0; i < pseudoCount; ++i)
        if (IsQuiet(pseudo[i]) || IsCastle(pseudo[i]))
            quiet.push_back(pseudo[i]);

    const int n = check.nodes++;
    const CMove some = pseudoCount ? pseudo[n % pseudoCount] : 0;
    const CMove quietA = quiet.empty() ? 0 : quiet[n % quiet.size()];
    const CMove quietB = quiet.size() < 2 ? 0 : quiet[(n + 1) % quiet.size()];
    const struct {
        CMove hash, k1, k2;
        bool single;
    } setups[] = {
        {0, 0, 0, false},
        {some, quietA, quietB, false},
        {quietA, quietA, parentMove, false},
        {parentMove, quietB, 0, false},
        {some, quietB, quietA, inCheck && count == 1},
    };
    for (const auto& s : setups) {
        const std::string failure = CheckNode(p, ply, s.hash, s.k1, s.k2, s.single);
        if (!failure.empty() && check.failure.empty()) {
            check.failure = failure + " (hash " + CoordinateText(s.hash) + ", killers " + CoordinateText(s.k1) +
                            " " + CoordinateText(s.k2) + ")";
            return;
        }
    }
    if (depth == 0)
        return;
    for (int i = 0; i < count && check.failure.empty(); ++i) {
        const u32 oldFlags = MakeMove(p, legal[i]);
        WalkTree(p, depth - 1, ply + 1, check, legal[i]);
        UnmakeMove(p, legal[i], oldFlags);
    }
}

TEST_F(MoveOrder, PickerHandsOutEveryMoveOfPerftTrees)
{
    // Depths per perft position, kept small enough for the sanitizer tree.
    const int depths[] = {3, 2, 4, 3, 3, 2, 2, 1};
    static_assert(std::size(depths) == std::size(PerftPositionFens));
    // Once with an empty history (piece-square gains decide ties) and once with a patterned one.
    for (const bool patterned : {false, true}) {
        for (size_t t = 0; t < std::size(depths); ++t) {
            InitHistoryTables();
            if (patterned)
                for (int from = 0; from < 64; ++from)
                    for (int to = 0; to < 64; ++to)
                        HistoryTable[from][to] = ((from * 7 + to * 13) % 5) * 10;
            const char* fen = PerftPositionFens[t];
            auto p = SearchPositionFromFen(fen);
            auto before = std::make_unique<CPosition>();
            CopyPosition(*before, *p);
            CStageCheck check;
            WalkTree(*p, depths[t], 0, check, 0);
            EXPECT_EQ(check.failure, "") << fen;
            EXPECT_GT(check.nodes, 1);
            EXPECT_TRUE(SamePosition(*p, *before)) << fen;
        }
    }
}

}  // namespace
