#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/board/attacks.h"
#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/board/verify.h"
#include "core/engine/hints.h"
#include "core/engine/move_choice.h"
#include "core/engine/root_moves.h"
#include "core/eval/evaluate.h"
#include "core/search/search.h"
#include "core/search/search_clock.h"
#include "core/search/trans_table.h"
#include "platform/system.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/line_scanner.h"
#include "tests/support/perft.h"
#include "tests/support/search_runner.h"
#include "tests/support/search_signature.h"

namespace {

// White mates in two: Qd8+ Bxd8 Re8#.
const char* MateInTwo = "r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - - 0 1";
// Black's queen is about to take White's on d1; the knight takes back.
const char* QueenTrade = "3q2k1/5pp1/7p/8/8/4N1P1/5PKP/3Q4 b - - 0 1";
// A quiet middlegame with many moves and no hint or book entry.
const char* Middlegame = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";

// Mate in one for the side to move: a legal move after which the opponent has none and is in check.
bool HasMateInOne(CPosition& p)
{
    CMove moves[MaxMoves];
    const int count = GenerateLegalMoves(p, moves);
    for (int i = 0; i < count; ++i) {
        const u32 oldFlags = MakeMove(p, moves[i]);
        CMove replies[MaxMoves];
        const bool mate = GenerateLegalMoves(p, replies) == 0 && InCheck(p);
        UnmakeMove(p, moves[i], oldFlags);
        if (mate)
            return true;
    }
    return false;
}

// After `move` every reply allows a mate in one.
bool MatesInTwo(CPosition& p, CMove move)
{
    const u32 oldFlags = MakeMove(p, move);
    CMove replies[MaxMoves];
    const int count = GenerateLegalMoves(p, replies);
    bool mates = count > 0;
    for (int i = 0; i < count && mates; ++i) {
        const u32 replyFlags = MakeMove(p, replies[i]);
        mates = HasMateInOne(p);
        UnmakeMove(p, replies[i], replyFlags);
    }
    UnmakeMove(p, move, oldFlags);
    return mates;
}

bool IsLegal(CPosition& p, CMove move)
{
    CMove moves[MaxMoves];
    const int count = GenerateLegalMoves(p, moves);
    for (int i = 0; i < count; ++i) {
        if (moves[i] == move)
            return true;
    }
    return false;
}

// One thinking line of the log: "depth score centiseconds nodes (alpha, beta): variation".
struct ThinkingLine {
    i32 depth, score, centiseconds, nodes, alpha, beta;
    std::string variation;
};

std::vector<ThinkingLine> ThinkingLines(const std::vector<std::string>& logged)
{
    std::vector<ThinkingLine> lines;
    for (const std::string& text : logged) {
        std::string depth, score, centiseconds, nodes, alpha, beta, variation;
        CLineScanner s(text);
        if (s.Literal("O: ") && s.Digits(&depth) && s.Literal(" ") && s.SignedDigits(&score) && s.Literal(" ") &&
            s.Digits(&centiseconds) && s.Literal(" ") && s.Digits(&nodes) && s.Literal(" (") &&
            s.SignedDigits(&alpha) && s.Literal(", ") && s.SignedDigits(&beta) && s.Literal("):") &&
            s.RestOfLine(&variation)) {
            lines.push_back({std::stoi(depth), std::stoi(score), std::stoi(centiseconds), std::stoi(nodes),
                             std::stoi(alpha), std::stoi(beta), variation});
        }
    }
    return lines;
}

// A row of progress dots alone, or none at all.
bool OnlyDots(const std::string& text)
{
    return text.find_first_not_of('.') == std::string::npos;
}

// At least one progress dot, then alignment blanks only.
bool DotsThenBlanks(const std::string& text)
{
    const std::size_t blanks = std::min(text.find_first_not_of('.'), text.size());
    return blanks > 0 && text.find_first_not_of(' ', blanks) == std::string::npos;
}

// A root search whose moves' values the test chooses. At every reading of the clock (the driver
// reads it before each root move, the search at each node) every root move's value for the current
// iteration and window is written as an exact entry of the greatest depth for the position after
// the move, from that position's side; the search of the move then ends at its first node with
// the value, and nothing is searched below the root. A script may also give each root move its
// node count for the iteration and request a stop. The clock itself stands still.
struct CScriptedRoot {
    CEngine* engine = nullptr;
    std::map<CMove, u64> childKeys;
    // The root move's value for the engine's current iteration and window.
    std::function<i32(const std::string& move)> value;
    // When set: the root move's node count, written over the search's count.
    std::function<i32(const std::string& move)> nodes;
    // When set and true, a stop is requested.
    std::function<bool()> stopNow;
    // A driver that loops without end is stopped after this many readings.
    i32 readings = 0;
    static constexpr i32 ReadingLimit = 1000000;
};

CScriptedRoot* Script = nullptr;

u32 ScriptedTicks()
{
    CEngine& engine = *Script->engine;
    for (const auto& [move, key] : Script->childKeys)
        TransTable.Store(key, 0, static_cast<std::int16_t>(-Script->value(CoordinateText(move))), 127, BoundExact,
                         false);
    if (Script->nodes) {
        for (int i = 0; i < engine.rootCount; ++i)
            engine.rootNodes[i] = Script->nodes(CoordinateText(engine.rootMoves[i]));
    }
    if ((Script->stopNow && Script->stopNow()) || ++Script->readings > CScriptedRoot::ReadingLimit)
        SearchClock.stopRequested = 1;
    return 100000;
}

class MoveChoiceTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        EnsureSearchTables(BenchTableMegabytes);
        ClearSearchTables();
    }

    // The turn's preparation as the think-and-move cycle makes it, then the move choice.
    CMove Choose(bool allowShortcuts = true)
    {
        engine->ClearSearchCounters();
        EXPECT_EQ(BuildRootMoves(*engine), RootMovesFound);
        return ChooseMove(*engine, allowShortcuts);
    }

    // A search clock of `ms` that moves on by one millisecond at every reading.
    static void StartCountingClock(i32 ms)
    {
        SetClock(100000, 0);
        SearchClock.Start(ms);
        SetClock(100000, 1);
    }
    // The turn's preparation, the root list built and the scripted clock started (1,000,000 ms,
    // standing still); the script's keys are those of the positions after the root moves.
    void StartScript(CScriptedRoot& script)
    {
        engine->ClearSearchCounters();
        ASSERT_EQ(BuildRootMoves(*engine), RootMovesFound);
        script.engine = engine.get();
        script.childKeys.clear();
        for (int i = 0; i < engine->rootCount; ++i) {
            const u32 oldFlags = MakeMove(*position, engine->rootMoves[i]);
            script.childKeys[engine->rootMoves[i]] = position->hashKey;
            UnmakeMove(*position, engine->rootMoves[i], oldFlags);
        }
        Script = &script;
        platform::SetTickSource(&ScriptedTicks);
        SearchClock.Start(1000000);
    }
    // The move choice on the list StartScript built.
    CMove ChooseScripted(bool allowShortcuts = true) { return ChooseMove(*engine, allowShortcuts); }
    // The same at the console; the log lines it wrote.
    std::vector<std::string> ChooseScriptedLogged(CMove& move)
    {
        const auto before = LoggedLines().size();
        CaptureOutput([&] { move = ChooseScripted(); });
        const auto all = LoggedLines();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
    // The queen trade with the recapture e3d1 to come, at the console with post on and no extra
    // time for a falling score.
    void StartAfterQueenTrade()
    {
        SetFen(QueenTrade);
        PlayMoves(*position, "d8d1");
        BuildEngine(0, 1);
        engine->optimizeTime = 0;
    }
    // The root list in its order, as coordinates.
    std::vector<std::string> RootOrder() const
    {
        std::vector<std::string> order;
        for (int i = 0; i < engine->rootCount; ++i)
            order.push_back(CoordinateText(engine->rootMoves[i]));
        return order;
    }

    // A clock that never moves: only a mate, the iteration limit or a stop ends the search.
    static void StartFrozenClock()
    {
        SetClock(100000, 0);
        SearchClock.Start(1000000);
    }
};

TEST_F(MoveChoiceTest, NoMoveWithAnEmptyRootList)
{
    SetFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    BuildEngine(0, 1);
    StartFrozenClock();
    engine->rootMoves[0] = BuildMove(H8, G8, King);  // a stale move of an earlier list
    EXPECT_EQ(BuildRootMoves(*engine), RootStalemate);
    CMove move = 1;
    EXPECT_EQ(CaptureOutput([&] { move = ChooseMove(*engine, true); }), "");
    EXPECT_EQ(move, 0u);
    EXPECT_EQ(engine->chosenMove, 0u);
    EXPECT_EQ(engine->iteration, 0);
}

TEST_F(MoveChoiceTest, SingleReplyIsPlayedWithoutSearch)
{
    // The king in the corner has one way out of the rook's check.
    SetFen("7k/8/8/8/8/8/7P/r6K w - - 0 1");
    BuildEngine(0, 1);
    StartCountingClock(20000);
    engine->ClearSearchCounters();
    ASSERT_EQ(BuildRootMoves(*engine), RootMovesFound);
    const i32 rootNodes = engine->nodeTotal;
    const CMove move = ChooseMove(*engine, true);
    EXPECT_EQ(CoordinateText(move), "h1g2");
    EXPECT_EQ(engine->iteration, 0);
    EXPECT_EQ(engine->nodeTotal, rootNodes);  // nothing searched
    EXPECT_TRUE(ThinkingLines(LoggedLines()).empty());

    // Without shortcuts (the annotator) the search runs all the same.
    EXPECT_EQ(CoordinateText(Choose(false)), "h1g2");
    EXPECT_GE(engine->iteration, 1);
    EXPECT_FALSE(ThinkingLines(LoggedLines()).empty());
}

TEST_F(MoveChoiceTest, MateInTwoIsFoundAndPlayed)
{
    SetFen(MateInTwo);
    BuildEngine(1, 0);
    StartFrozenClock();
    const CMove move = Choose();
    EXPECT_TRUE(MatesInTwo(*position, move)) << CoordinateText(move);
    EXPECT_GE(engine->prevScore, MateBound);
    EXPECT_EQ(engine->chosenMove, move);
    // The search ends at the mate score, long before the iteration limit.
    EXPECT_LT(engine->iteration, MaxIterations);
}

TEST_F(MoveChoiceTest, HintsAndTheBookComeBeforeTheSearch)
{
    BuildEngine(1, 1);
    engine->icsMode = 1;
    StartCountingClock(20000);
    std::string out;
    out = CaptureOutput([&] { EXPECT_EQ(CoordinateText(Choose()), "d2d4"); });
    // No search, no thinking line, no tell line.
    EXPECT_EQ(out, "");
    EXPECT_EQ(engine->iteration, 0);
    EXPECT_EQ(engine->nodeTotal, 20);

    // A hint that is not a legal move never reaches the board: the search chooses instead.
    CArray<CHintsEntry, CHintsEntry>& list = engine->hints.hintMoves;
    for (int i = 0; i < list.GetSize(); ++i) {
        if (list[i].key == position->hashKey)
            list[i].move = BuildMove(D2, D5, Pawn);
    }
    const CMove move = Choose();
    EXPECT_TRUE(IsLegal(*position, move));
    EXPECT_GE(engine->iteration, 1);
}

TEST_F(MoveChoiceTest, RepetitionAtTheRootCostsTheContempt)
{
    // After "new" the contempt lasts 80 plies: Black's return to the initial position at ply 3
    // scores 3 - 80; later in the game a repetition is a plain draw.
    struct Case {
        i32 contemptPly;
        i32 score;
    };
    for (const Case c : {Case{80, -77}, Case{3, 0}, Case{2, 0}}) {
        SCOPED_TRACE(c.contemptPly);
        SetMoves("g1f3 g8f6 f3g1");
        position->contemptPly = c.contemptPly;
        BuildEngine(1, 0);
        StartFrozenClock();
        ASSERT_EQ(BuildRootMoves(*engine), RootMovesFound);
        // A window no move reaches: no new best move cuts the pass short.
        engine->alpha = FullWindow - 1;
        engine->beta = FullWindow;
        engine->score = -FullWindow;
        engine->bestIndex = -1;
        engine->movesLeft = engine->rootCount;
        SearchRootIteration(*engine);
        const CMove back = LegalMove(*position, "f6g8");
        bool found = false;
        for (int i = 0; i < engine->rootCount; ++i) {
            ASSERT_EQ(engine->rootStatus[i], RootMoveDone);
            if (engine->rootMoves[i] == back) {
                EXPECT_EQ(engine->rootScores[i], c.score);
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(MoveChoiceTest, EndTestsAfterAnIteration)
{
    BuildEngine(0, 1);
    struct Case {
        const char* what;
        i32 prevScore, iteration;
        bool extraGranted, easyMove, optimizeTime, pondering, scoreDropped;
        u32 now, iterationStart;
        bool ends;
        const char* line;  // written to the screen and the log, "" for none
    };
    // The clock: started at 1000 with 3000 ms, so a third is gone at 2000 and the deadline is 4000.
    const Case cases[] = {
        {"mate found", 20030, 3, false, false, false, false, false, 1100, 1050, true, ""},
        {"mated", -20029, 3, false, false, false, false, false, 1100, 1050, true, ""},
        {"extra time used", 10, 3, true, false, false, false, false, 1100, 1050, true, ""},
        {"iteration limit", 10, 32, false, false, false, false, false, 1100, 1050, true, ""},
        {"go on", 10, 31, false, false, false, false, false, 1100, 1050, false, ""},
        {"easy move too early", 10, 3, false, true, false, false, false, 1999, 1900, false, ""},
        {"easy move", 10, 3, false, true, false, false, false, 2000, 1900, true, "Easy move"},
        {"easy move past the deadline", 10, 3, false, true, false, false, false, 4000, 3900, false, ""},
        {"easy move while pondering", 10, 3, false, true, false, true, false, 3000, 2900, false, ""},
        {"time enough", 10, 3, false, false, true, false, false, 2000, 1400, false, ""},
        {"next iteration too long", 10, 3, false, false, true, false, false, 2000, 900, true, ""},
        {"score falling", 10, 3, false, false, true, false, true, 2000, 900, false, "Added extra time = 2250"},
        {"time rule off", 10, 3, false, false, false, false, false, 3900, 1000, false, ""},
        {"no limit while pondering", 10, 3, false, false, true, true, false, 5000, 1000, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetClock(1000);
        SearchClock.Start(3000);
        SearchClock.iterationStartTick = c.iterationStart;
        SearchControl.SetPonderActive(c.pondering);
        SetClock(c.now);
        engine->prevScore = c.prevScore;
        engine->iteration = c.iteration;
        engine->easyMove = c.easyMove;
        engine->optimizeTime = c.optimizeTime;
        CMoveChoiceState state;
        state.extraGranted = c.extraGranted;
        state.scoreDropped = c.scoreDropped;
        const auto logBefore = LoggedLines().size();
        bool ends = false;
        const std::string out = CaptureOutput([&] { ends = IterationsEnd(*engine, state); });
        EXPECT_EQ(ends, c.ends);
        const std::string line = c.line;
        EXPECT_EQ(out, line.empty() ? "" : line + "\n");
        const auto logged = LoggedLines();
        EXPECT_EQ(logged.size(), logBefore + (line.empty() ? 0 : 1));
        if (!line.empty()) {
            EXPECT_EQ(logged.back(), "O: " + line);
        }
        // Extra time moves the deadline on by three quarters of the allotted time, once.
        EXPECT_EQ(SearchClock.deadlineTick, line.rfind("Added", 0) == 0 ? 4000u + 2250u : 4000u);
        EXPECT_EQ(state.extraGranted, c.extraGranted || line.rfind("Added", 0) == 0);
        EXPECT_EQ(SearchClock.allottedMs, 3000);
    }
    SearchControl.SetPonderActive(false);

    // The extra-time report reaches the screen only at the console with post on; the log has it.
    for (const u8 xboard : {0, 1}) {
        for (const u8 post : {0, 1}) {
            BuildEngine(xboard, post);
            SetClock(1000);
            SearchClock.Start(3000);
            SearchClock.iterationStartTick = 900;
            SetClock(2000);
            engine->prevScore = 10;
            engine->iteration = 3;
            CMoveChoiceState state;
            state.scoreDropped = true;
            const std::string out = CaptureOutput([&] { EXPECT_FALSE(IterationsEnd(*engine, state)); });
            EXPECT_EQ(out, post && !xboard ? "Added extra time = 2250\n" : "");
            EXPECT_EQ(LoggedLines().back(), "O: Added extra time = 2250");
        }
    }
}

TEST_F(MoveChoiceTest, SearchStopsAtTheDeadline)
{
    SetFen(Middlegame);
    BuildEngine(1, 0);
    engine->optimizeTime = 0;
    StartCountingClock(30000);
    const CMove move = Choose();
    EXPECT_TRUE(IsLegal(*position, move));
    EXPECT_GE(engine->iteration, 2);
    // Every node reads the clock: once the deadline has passed the search is out within a few
    // readings.
    const u32 deadline = SearchClock.deadlineTick;
    EXPECT_GE(ClockTicks(), deadline);
    EXPECT_LT(ClockTicks(), deadline + 200);

    // A budget already spent: the depth-0 order decides.
    SetFen(Middlegame);
    BuildEngine(1, 0);
    StartCountingClock(0);
    const CMove first = Choose();
    EXPECT_TRUE(IsLegal(*position, first));
    EXPECT_EQ(engine->iteration, 0);
}

TEST_F(MoveChoiceTest, NoLimitWhilePondering)
{
    // The deadline has passed and a stop is requested, but a ponder search waiting for its reply
    // goes on: here until it has the mate.
    SetFen(MateInTwo);
    BuildEngine(1, 0);
    StartFrozenClock();
    SearchClock.Start(0);
    SearchClock.stopRequested = 1;
    SearchControl.SetPonderActive(true);
    const CMove move = Choose();
    SearchControl.SetPonderActive(false);
    EXPECT_TRUE(MatesInTwo(*position, move));
    EXPECT_GE(engine->prevScore, MateBound);
}

TEST_F(MoveChoiceTest, EasyRecaptureEndsAfterAThird)
{
    // The recapture leads the other moves by far more than EasyMoveLead after the first iteration,
    // so the search stops once a third of the 300 ms is gone, well before the deadline.
    StartAfterQueenTrade();
    StartCountingClock(300);
    const u32 start = SearchClock.startTick;
    std::string out;
    out = CaptureOutput([&] { EXPECT_EQ(CoordinateText(Choose()), "e3d1"); });
    EXPECT_EQ(engine->easyMove, 1);
    EXPECT_GE(engine->iteration, 1);
    EXPECT_NE(out.find("\nEasy move\n"), std::string::npos) << out;
    EXPECT_EQ(LoggedLines().back(), "O: Easy move");
    EXPECT_GE(ClockTicks() - start, 100u);
    EXPECT_LT(ClockTicks() - start, 150u);

    // Not for the annotator, which takes no shortcuts: it searches to the deadline.
    StartAfterQueenTrade();
    StartCountingClock(300);
    out = CaptureOutput([&] { EXPECT_EQ(CoordinateText(Choose(false)), "e3d1"); });
    EXPECT_EQ(engine->easyMove, 0);
    EXPECT_EQ(out.find("Easy move"), std::string::npos);
    EXPECT_GE(ClockTicks() - SearchClock.startTick, 300u);
}

TEST_F(MoveChoiceTest, ConsoleThinkingOutputAndWindows)
{
    for (const char* fen : {MateInTwo, Middlegame}) {
        SCOPED_TRACE(fen);
        SetFen(fen);
        BuildEngine(0, 1, "use_hints=off\n");
        StartCountingClock(40000);
        const auto logBefore = LoggedLines().size();
        std::string out;
        out = CaptureOutput([&] { Choose(); });
        const auto all = LoggedLines();
        const std::vector<std::string> logged(all.begin() + logBefore, all.end());
        const auto lines = ThinkingLines(logged);
        ASSERT_FALSE(lines.empty());

        // Each thinking line on the screen: the progress dots and alignment blanks fill the width of
        // the root list, then a blank and the logged text. An interrupted pass leaves its dots on a
        // row of their own, closed by the empty line.
        std::vector<std::string> loggedTexts;
        for (const std::string& l : logged) {
            if (!ThinkingLines({l}).empty())
                loggedTexts.push_back(l.substr(3));
        }
        const size_t width = static_cast<size_t>(engine->rootCount);
        std::vector<std::string> rows;
        std::istringstream screen(out);
        for (std::string row; std::getline(screen, row);)
            rows.push_back(row);
        size_t k = 0;
        int interrupted = 0;
        for (const std::string& row : rows) {
            if (row == "Easy move" || row.rfind("Added extra time = ", 0) == 0)
                continue;
            if (OnlyDots(row)) {
                ++interrupted;
                continue;
            }
            ASSERT_LT(k, loggedTexts.size()) << row;
            ASSERT_GT(row.size(), width) << row;
            EXPECT_TRUE(DotsThenBlanks(row.substr(0, width))) << row;
            EXPECT_EQ(row.substr(width), " " + loggedTexts[k]);
            ++k;
        }
        EXPECT_EQ(k, loggedTexts.size());
        EXPECT_LE(interrupted, 1);
        EXPECT_EQ(std::count(logged.begin(), logged.end(), "O: "), interrupted);

        // The windows follow the rules: open in the first iteration, then 30 around the last score;
        // a failure widens the failing side by 150 once, then opens the window.
        i32 attempt = 1;
        for (size_t i = 0; i < lines.size(); ++i) {
            const ThinkingLine& line = lines[i];
            SCOPED_TRACE(i);
            if (i == 0 || line.depth != lines[i - 1].depth) {
                attempt = 1;
                if (line.depth == 1) {
                    EXPECT_EQ(line.alpha, -FullWindow);
                    EXPECT_EQ(line.beta, FullWindow);
                } else {
                    ASSERT_GT(i, 0u);
                    EXPECT_EQ(line.depth, lines[i - 1].depth + 1);
                    EXPECT_EQ(line.alpha, lines[i - 1].score - AspirationWindow);
                    EXPECT_EQ(line.beta, lines[i - 1].score + AspirationWindow);
                }
                continue;
            }
            const ThinkingLine& before = lines[i - 1];
            if (before.alpha < before.score && before.score < before.beta) {
                EXPECT_EQ(line.alpha, before.alpha);  // a new best move: the same window again
                EXPECT_EQ(line.beta, before.beta);
            } else if (attempt == 1) {
                EXPECT_EQ(line.alpha, before.score >= before.beta ? before.alpha : before.score - WindowWidening);
                EXPECT_EQ(line.beta, before.score >= before.beta ? before.score + WindowWidening : before.beta);
                attempt = 2;
            } else {
                EXPECT_EQ(line.alpha, -FullWindow);
                EXPECT_EQ(line.beta, FullWindow);
            }
        }
    }
}


TEST_F(MoveChoiceTest, ProtocolThinkingOutput)
{
    for (const u8 detailed : {1, 0}) {
        SCOPED_TRACE(int(detailed));
        SetFen(Middlegame);
        BuildEngine(1, 1, detailed ? "" : "show_detailed_thinking=off\n");
        engine->icsMode = 1;
        StartCountingClock(40000);
        const auto logBefore = LoggedLines().size();
        std::string out;
        CMove move = 0;
        out = CaptureOutput([&] { move = Choose(); });
        const auto all = LoggedLines();
        const auto lines = ThinkingLines(std::vector<std::string>(all.begin() + logBefore, all.end()));

        // The interface sees the lines inside their window, as " depth score time nodes variation".
        std::vector<std::string> expected;
        for (const ThinkingLine& l : lines) {
            if (l.alpha < l.score && l.score < l.beta) {
                expected.push_back(" " + std::to_string(l.depth) + " " + std::to_string(l.score) + " " +
                                   std::to_string(l.centiseconds) + " " + std::to_string(l.nodes) + l.variation);
            }
        }
        ASSERT_FALSE(expected.empty());
        // "depth score time nodes (number/count move) variation"
        const std::string ofCount = "/" + std::to_string(engine->rootCount) + " ";
        const auto isProgress = [&ofCount](const std::string& row) {
            CLineScanner s(row);
            return s.Digits() && s.Literal(" ") && s.SignedDigits() && s.Literal(" ") && s.Digits() && s.Literal(" ") &&
                   s.Digits() && s.Literal(" (") && s.Digits() && s.Literal(ofCount) && s.RunWithout(" )") &&
                   s.Literal(") ") && s.RestOfLine();
        };
        std::vector<std::string> rows;
        int progressRows = 0;
        std::istringstream screen(out);
        for (std::string row; std::getline(screen, row);) {
            if (isProgress(row))
                ++progressRows;  // one per root move searched after the first iteration; not logged
            else
                rows.push_back(row);
        }
        EXPECT_EQ(progressRows > 0, detailed == 1);
        // Then, with the move chosen, the tell line of the last variation.
        ASSERT_EQ(rows.size(), expected.size() + 1);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(rows[i], expected[i]);
        EXPECT_EQ(rows.back(), engine->afterMoveLine.GetString());
        EXPECT_EQ(all.back(), "O: " + rows.back());
        const std::string san = MoveToSan(move, *position, true).GetString();
        EXPECT_NE(rows.back().find(" 1. " + san), std::string::npos) << rows.back();
    }
}


TEST_F(MoveChoiceTest, NodeCountersSaturate)
{
    struct Case {
        i32 counter;
        u64 amount;
        i32 result;
    };
    const Case cases[] = {
        {0, 5, 5},
        {NodeCountLimit - 3, 3, NodeCountLimit},
        {NodeCountLimit - 3, 4, NodeCountLimit},
        {NodeCountLimit, 1, NodeCountLimit},
        {7, u64{1} << 40, NodeCountLimit},
    };
    for (const Case& c : cases) {
        i32 counter = c.counter;
        AddNodes(counter, c.amount);
        EXPECT_EQ(counter, c.result);
    }

    // A move choice that passes the limit reports the limit.
    SetFen(Middlegame);
    BuildEngine(1, 0);
    StartCountingClock(5000);
    ASSERT_EQ(BuildRootMoves(*engine), RootMovesFound);
    engine->nodeTotal = NodeCountLimit - 10;
    ChooseMove(*engine, true);
    EXPECT_EQ(engine->nodeTotal, NodeCountLimit);
    const auto lines = ThinkingLines(LoggedLines());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().nodes, NodeCountLimit);
}

// The checked-in results of move choices under a clock that moves on by one millisecond at every
// reading (so the stop falls after the same work everywhere), or frozen: the same on both targets
// and from run to run.
TEST_F(MoveChoiceTest, SignatureOnBothTargets)
{
    int checked = 0;
    for (const auto& [line, fields] : ReadSignatureLines("move_choice_signature.txt", 6)) {
        ClearSearchTables();
        LastPrincipalVariation.RemoveAll();
        SetFen(fields[1]);
        BuildEngine(1, 0);
        if (fields[0] == "frozen")
            StartFrozenClock();
        else
            StartCountingClock(std::stoi(fields[0]));
        const CMove move = Choose();
        const std::string actual = fields[0] + ";" + fields[1] + ";" + CoordinateText(move) + ";" +
                                   std::to_string(engine->prevScore) + ";" + std::to_string(engine->iteration) + ";" +
                                   std::to_string(engine->nodeTotal);
        EXPECT_EQ(actual, line);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}


// The whole screen output of a small search with a frozen clock, character for character: the
// mate in two at the console (dots of the moves searched, blanks for the rest, the window) and for
// the interface (lines inside the window only; the per-move progress lines when detailed thinking
// is on). Its numbers change with the search, like the signature file.
TEST_F(MoveChoiceTest, ThinkingOutputOfAFixedSearch)
{
    const std::string dots54(54, '.');
    const std::string console =
        dots54 + " 1 -240 0 108 (-30000, 30000): 1. h3\n" +
        "..." + std::string(51, ' ') + " 2 -255 0 251 (-270, -210): 1. Re4 Qf5\n" +
        std::string(48, '.') + std::string(6, ' ') + " 2 20030 0 488 (-270, -210): 1. Re4 Qf5\n" +
        ".." + std::string(52, ' ') + " 2 20030 0 527 (-270, 20180): 1. Qd8+ Bxd8 2. Re8+\n" +
        dots54 + " 2 20030 0 587 (-270, 20180): 1. Qd8+ Bxd8 2. Re8+\n";
    const std::string protocol = " 1 -240 0 108 1. h3\n"
                                 " 2 -255 0 251 1. Re4 Qf5\n"
                                 " 2 20030 0 527 1. Qd8+ Bxd8 2. Re8+\n"
                                 " 2 20030 0 587 1. Qd8+ Bxd8 2. Re8+\n";
    const auto run = [&](u8 xboard, const std::string& ini) {
        ClearSearchTables();
        LastPrincipalVariation.RemoveAll();
        SetFen(MateInTwo);
        BuildEngine(xboard, 1, ini);
        StartFrozenClock();
        return CaptureOutput([&] { EXPECT_EQ(CoordinateText(Choose()), "d5d8"); });
    };

    const auto logBefore = LoggedLines().size();
    EXPECT_EQ(run(0, ""), console);
    const auto logged = LoggedLines();
    const std::vector<std::string> expectedLog = {
        "O: 1 -240 0 108 (-30000, 30000): 1. h3",
        "O: 2 -255 0 251 (-270, -210): 1. Re4 Qf5",
        "O: 2 20030 0 488 (-270, -210): 1. Re4 Qf5",
        "O: 2 20030 0 527 (-270, 20180): 1. Qd8+ Bxd8 2. Re8+",
        "O: 2 20030 0 587 (-270, 20180): 1. Qd8+ Bxd8 2. Re8+",
    };
    EXPECT_EQ(std::vector<std::string>(logged.begin() + logBefore, logged.end()), expectedLog);

    EXPECT_EQ(run(1, "show_detailed_thinking=off\n"), protocol);

    // With detailed thinking each root move searched after the first iteration gets its progress
    // line: the numbers and variation of the last thinking line, the move's place and its SAN.
    const std::string detailed = run(1, "");
    EXPECT_EQ(detailed.substr(0, 49), " 1 -240 0 108 1. h3\n1 -240 0 108 (1/54 h3) 1. h3\n");
    EXPECT_NE(detailed.find("\n2 20030 0 527 (48/54 Qxb7) 1. Qd8+ Bxd8 2. Re8+\n"), std::string::npos);
    EXPECT_EQ(std::count(detailed.begin(), detailed.end(), '\n'), 4 + 3 + 48 + 2 + 54);
}


TEST_F(MoveChoiceTest, FirstOrderOfTheRootList)
{
    ASSERT_EQ(BuildRootMoves(*engine), RootMovesFound);
    engine->rootCount = 5;
    const i32 scores[] = {10, 30, 10, 30, 20};
    for (int i = 0; i < 5; ++i) {
        engine->rootScores[i] = scores[i];
        engine->rootNodes[i] = 100 + i;
    }
    const CMove moves[] = {engine->rootMoves[0], engine->rootMoves[1], engine->rootMoves[2], engine->rootMoves[3],
                           engine->rootMoves[4]};

    // Highest score first; equal scores keep their order; node counts travel with their moves.
    SortRootMoves(*engine);
    const int order[] = {1, 3, 4, 0, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(engine->rootMoves[i], moves[order[i]]);
        EXPECT_EQ(engine->rootScores[i], scores[order[i]]);
        EXPECT_EQ(engine->rootNodes[i], 100 + order[i]);
    }

    // The table's move of the position goes first, the moves before it one place down.
    TransTable.Store(position->hashKey, moves[0], 0, 3, BoundExact, false);
    HashMoveToFront(*engine);
    const int hashed[] = {0, 1, 3, 4, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(engine->rootMoves[i], moves[hashed[i]]);
        EXPECT_EQ(engine->rootScores[i], scores[hashed[i]]);
        EXPECT_EQ(engine->rootNodes[i], 100 + hashed[i]);
    }

    // A table move outside the list changes nothing.
    TransTable.Store(position->hashKey, BuildMove(E2, E5, Pawn), 0, 3, BoundExact, false);
    HashMoveToFront(*engine);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(engine->rootMoves[i], moves[hashed[i]]);
}

// The second iteration's thinking lines (depth 2) of the log, each as "score (alpha, beta)".
std::vector<std::string> SecondIterationLines(const std::vector<std::string>& logged)
{
    std::vector<std::string> lines;
    for (const ThinkingLine& line : ThinkingLines(logged)) {
        if (line.depth == 2)
            lines.push_back(std::to_string(line.score) + " (" + std::to_string(line.alpha) + ", " +
                            std::to_string(line.beta) + ")");
    }
    return lines;
}

TEST_F(MoveChoiceTest, APassStoppedBeforeItsSecondMoveIsDoneIsDiscarded)
{
    // After the queen trade the recapture e3d1 scores 300 in the first iteration and every other
    // move 0; in the second iteration (window 270..330, the recapture searched first) it scores
    // `second`. The stop falls once the root move at `stopAfter` is done in that iteration.
    struct Case {
        const char* what;
        i32 second;
        int stopAfter;
        i32 iterations;
        i32 prevScore;
        std::vector<std::string> lines;  // the second iteration's thinking lines
        bool interrupted;                // the second iteration ends without a result
    };
    const Case cases[] = {
        {"stopped after the first move: thrown away", 310, 0, 1, 300, {}, true},
        {"stopped after the second move: it counts", 310, 1, 2, 310, {"310 (270, 330)"}, false},
        {"a fail high of the first move counts; the widened pass is stopped", 400, 0, 1, 300, {"400 (270, 330)"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAfterQueenTrade();
        CScriptedRoot script;
        script.value = [&](const std::string& move) {
            if (move != "e3d1")
                return 0;
            return engine->iteration == 0 ? 300 : c.second;
        };
        script.stopNow = [&] {
            return engine->iteration == 1 && engine->rootStatus[c.stopAfter] == RootMoveDone &&
                   engine->rootStatus[engine->rootCount - 1] != RootMoveDone;
        };
        StartScript(script);
        ASSERT_GE(engine->rootCount, 3);
        CMove move = 0;
        const std::vector<std::string> logged = ChooseScriptedLogged(move);
        EXPECT_EQ(CoordinateText(move), "e3d1");
        EXPECT_EQ(engine->iteration, c.iterations);
        EXPECT_EQ(engine->prevScore, c.prevScore);
        EXPECT_EQ(SecondIterationLines(logged), c.lines);
        // An interrupted iteration closes its row of progress dots with an empty line.
        EXPECT_EQ(std::count(logged.begin(), logged.end(), "O: "), c.interrupted ? 1 : 0);
    }
}

TEST_F(MoveChoiceTest, WhatCancelsTheEasyMove)
{
    // After the queen trade the recapture e3d1 scores 300 in the first iteration and every other
    // move 0: it leads by more than EasyMoveLead and becomes the easy move. In the second iteration
    // each window of the table gives the values of e3d1 and h2h4 (every other move still 0); the
    // last row's values hold from then on. The clock stands still, so the easy move never ends the
    // search and only what cancels it shows at the end.
    struct Pass {
        i32 alpha, beta, recapture, rival;
    };
    struct Case {
        const char* what;
        std::vector<Pass> passes;
        std::vector<std::string> lines;  // the second iteration's thinking lines
        const char* chosen;
        u8 easyMove;
    };
    const Case cases[] = {
        {"a new best move", {{270, 330, 300, 310}}, {"310 (270, 330)", "310 (270, 330)"}, "h2h4", 0},
        {"a fail low", {{270, 330, 200, 0}, {50, 330, 200, 0}}, {"200 (270, 330)", "200 (50, 330)"}, "e3d1", 0},
        {"a fail low after a fail high",
         {{270, 330, 400, 0}, {270, 550, 200, 0}, {-FullWindow, FullWindow, 200, 0}},
         {"400 (270, 330)", "200 (270, 550)", "200 (-30000, 30000)"},
         "e3d1",
         0},
        {"two fails high keep it",
         {{270, 330, 400, 0}, {270, 550, 600, 0}, {-FullWindow, FullWindow, 600, 0}},
         {"400 (270, 330)", "600 (270, 550)", "600 (-30000, 30000)"},
         "e3d1",
         1},
        {"a score inside the window keeps it", {{270, 330, 310, 0}}, {"310 (270, 330)"}, "e3d1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAfterQueenTrade();
        CScriptedRoot script;
        script.value = [&](const std::string& move) {
            if (engine->iteration == 0)
                return move == "e3d1" ? 300 : 0;
            Pass pass = c.passes.back();
            if (engine->iteration == 1) {
                for (const Pass& p : c.passes) {
                    if (p.alpha == engine->alpha && p.beta == engine->beta)
                        pass = p;
                }
            }
            return move == "e3d1" ? pass.recapture : move == "h2h4" ? pass.rival : 0;
        };
        StartScript(script);
        CMove move = 0;
        EXPECT_EQ(SecondIterationLines(ChooseScriptedLogged(move)), c.lines);
        EXPECT_EQ(CoordinateText(move), c.chosen);
        EXPECT_EQ(engine->iteration, MaxIterations);
        EXPECT_EQ(engine->easyMove, c.easyMove);
    }
}

TEST_F(MoveChoiceTest, SortByNodesKeepsAPromotionBehindTheGreaterOneOfTheSamePawn)
{
    // h1g1 is the best move and keeps its place with no nodes; the others enter the sort by nodes
    // in the list's order, each with the node count given here. An entry moves in front of a
    // neighbour only with strictly more nodes, and never in front of a promotion of the same pawn
    // to the same square into a piece of greater value:
    //   b8r (50) stays behind b8q (10);
    //   b8b (60) passes b8n (40; a knight is worth no more than a bishop), then stays behind b8r;
    //   a8q (70) passes the four b8 promotions, which go to another square;
    //   a8r (65) passes them too, b8q included, and stops behind a8q, which has more nodes;
    //   a8n (80) passes the b8 promotions and stays behind a8r;
    //   h1g2 (100) goes to the front of the sorted part;
    //   h1h2 (40) passes a8b (0) and stops behind b8n, which has as many nodes.
    SetFen("r3k3/1P6/8/8/8/8/8/7K w - - 0 1");
    BuildEngine(1, 0);
    const std::map<std::string, i32> nodes = {
        {"b7b8q", 10}, {"b7b8r", 50}, {"b7b8n", 40}, {"b7b8b", 60}, {"b7a8q", 70},  {"b7a8r", 65},
        {"b7a8n", 80}, {"b7a8b", 0},  {"h1g2", 100}, {"h1h2", 40},  {"h1g1", 0},
    };
    CScriptedRoot script;
    script.value = [](const std::string& move) { return move == "h1g1" ? 100 : 0; };
    script.nodes = [&](const std::string& move) { return nodes.at(move); };
    script.stopNow = [&] { return engine->iteration == 1; };
    StartScript(script);
    // The list as built; the depth-0 scores put h1g1 in front and keep the others in this order.
    const std::vector<std::string> built = {"b7b8q", "b7b8r", "b7b8n", "b7b8b", "b7a8q", "b7a8r",
                                            "b7a8n", "b7a8b", "h1g2",  "h1h2",  "h1g1"};
    ASSERT_EQ(RootOrder(), built);

    EXPECT_EQ(CoordinateText(ChooseScripted()), "h1g1");
    EXPECT_EQ(engine->iteration, 1);
    const std::vector<std::string> sorted = {"h1g1",  "h1g2",  "b7a8q", "b7a8r", "b7a8n", "b7b8q",
                                             "b7b8r", "b7b8b", "b7b8n", "h1h2",  "b7a8b"};
    EXPECT_EQ(RootOrder(), sorted);
}

}  // namespace
