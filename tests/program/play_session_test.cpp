// Games against the real program through pipes, as an interface plays them: the handshake, ping,
// the engine's moves and answers, setboard, undo and remove, analysis, the stop words, the end of
// the game by mate, stalemate, resignation and the draw rules, pondering, and "quit" at any time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/board/fen.h"
#include "core/board/makemove.h"
#include "core/board/move_text.h"
#include "core/engine/opening_book.h"
#include "tests/support/book_file.h"
#include "tests/support/fixtures.h"
#include "tests/support/perft.h"
#include "tests/support/play_session.h"
#include "tests/support/scratch.h"
#include "tests/support/session.h"

namespace {

// Moves from the FEN that never bring a position back: the first such line of `plies` moves in
// the generator's order, found by backtracking.
bool ExtendFreshWalk(CPosition& position, std::set<u64>& seen, std::vector<std::string>& moves, int plies)
{
    if (static_cast<int>(moves.size()) == plies)
        return true;
    CMove list[MaxMoves];
    const int count = GenerateLegalMoves(position, list);
    for (int i = 0; i < count; ++i) {
        const u32 oldFlags = MakeMove(position, list[i]);
        if (seen.insert(position.hashKey).second) {
            moves.push_back(MoveToCoordinates(list[i]).Str());
            if (ExtendFreshWalk(position, seen, moves, plies))
                return true;
            moves.pop_back();
            seen.erase(position.hashKey);
        }
        UnmakeMove(position, list[i], oldFlags);
    }
    return false;
}

std::vector<std::string> FreshPositionWalk(const std::string& fen, int plies)
{
    auto position = PositionFromFen(fen);
    std::set<u64> seen = {position->hashKey};
    std::vector<std::string> moves;
    ExtendFreshWalk(*position, seen, moves, plies);
    return moves;
}

struct ScriptCase {
    const char* name;
    std::string ini;
    std::vector<Step> steps;
    std::vector<std::string> output;  // protocol mode: the whole output after the banner
};

TEST(PlaySession, ProtocolScripts)
{
    std::vector<std::string> handshake = Features;
    handshake.push_back("pong 1");
    const std::string marginIni = std::string(SmallTables) + "give_up_margin=-500\n";
    const std::vector<ScriptCase> cases = {
        {"the handshake", SmallTables, {Send("xboard"), Send("protover 2"), Send("ping 1")}, handshake},
        {"pong answers in order, after the commands before it", SmallTables,
         {Send("xboard"), Send("ping 1"), Send("new"), Send("protover 1"), Send("ping 2"),
          Send("setboard 8/8/8/8/8/8/8/8 w - - 0 1"), Send("ping 3"), Send("otim 1"), Send("ping 4"),
          Send("setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1"), Send("ping 5")},
         {"pong 1", "pong 2", "tellusererror Illegal position: 8/8/8/8/8/8/8/8 w - -", "pong 3", "0-1 {Time exceeded}", "pong 4", "pong 5"}},
        {"asked to move when mated", SmallTables,
         {Send("xboard"), Send("setboard 4k3/8/8/8/8/8/5PPP/3r2K1 w - - 0 1"), Send("go"), Send("go"), Send("ping 1")},
         {"0-1 {Black mates}", "0-1 {Black mates}", "pong 1"}},
        {"asked to move when stalemated", SmallTables,
         {Send("xboard"), Send("setboard k7/2Q5/1K6/8/8/8/8/8 b - - 0 1"), Send("go")}, {"1/2-1/2 {Stalemate}"}},
        {"the mating move", SmallTables,
         {Send("xboard"), Send("nopost"), Send("setboard 6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1"), Send("go"),
          Await("mates}")},
         {"move a1a8", "1-0 {White mates}"}},
        {"the last rook falls: bare kings and a knight", SmallTables,
         {Send("xboard"), Send("nopost"), Send("setboard 4k3/8/8/8/8/8/3r4/4K1N1 w - - 0 1"), Send("go"),
          Await("material}")},
         {"move e1d2", "1/2-1/2 {Insufficient material}"}},
        {"the king's only move repeats the position a third time", SmallTables,
         {Send("xboard"), Send("setboard 2r4k/8/8/8/8/8/7r/K7 w - - 0 1"), Send("go"), Send("c8c7"), Send("c7c8"),
          Send("c8c7"), Send("c7c8"), Await("repetition}")},
         {"move a1b1", "move b1a1", "move a1b1", "move b1a1", "move a1b1", "1/2-1/2 {Draw by triple repetition}"}},
        {"resignation when the opponent has a minute", marginIni,
         {Send("xboard"), Send("nopost"), Send("setboard 3qk3/8/8/8/8/8/8/4K3 w - - 0 1"), Send("level 0 1 0"),
          Send("time 600"), Send("otim 6000"), Send("go"), Await("resigned}"), Send("ping 1"), Await("pong 1")},
         {"0-1 {White resigned}", "pong 1"}},
        {"Black resigns", marginIni,
         {Send("xboard"), Send("nopost"), Send("setboard 4k3/8/8/8/8/8/8/3QK3 b - - 0 1"), Send("level 0 1 0"),
          Send("time 600"), Send("otim 6000"), Send("go"), Await("resigned}")},
         {"1-0 {Black resigned}"}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlaySession play(c.ini);
        const SessionResult result = play.Run(c.steps);
        ExpectCleanEnd(result);
        EXPECT_EQ(PlaySession::Lines(result), c.output);
    }
}

TEST(PlaySession, NoResignationWhileTheOpponentIsShortOfTime)
{
    PlaySession play(std::string(SmallTables) + "give_up_margin=-500\n");
    const SessionResult result = play.Run({Send("xboard"), Send("setboard 3qk3/8/8/8/8/8/8/4K3 w - - 0 1"),
                                           Send("level 0 1 0"), Send("time 600"), Send("otim 500"), Send("go"),
                                           Await("move ")});
    ExpectCleanEnd(result);
    const std::vector<std::string> lines = PlaySession::Lines(result);
    ASSERT_EQ(MovesSent(lines).size(), 1u);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("resigned") != std::string::npos; }), 0);
}

TEST(PlaySession, TheFiftyMoveRuleCountsFromSetboard)
{
    // A locked pawn wall: only the kings move, each on its own side, no capture is possible, and
    // the walk never brings a position back, so the engine's move after 99 plies is the hundredth
    // and draws; after 97 plies play goes on. The FEN's counter of 99 plies is not read.
    const std::string fen = "4k3/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/4K3 w - - 99 80";
    const std::vector<std::string> walk = FreshPositionWalk(fen, 99);
    ASSERT_EQ(walk.size(), 99u);
    for (const std::size_t plies : {std::size_t{99}, std::size_t{97}}) {
        SCOPED_TRACE(plies);
        std::vector<Step> steps = {Send("xboard"), Send("nopost"), Send("setboard " + fen), Send("level 0 1 0")};
        for (std::size_t i = 0; i < plies; ++i)
            steps.push_back(Send(walk[i]));
        steps.push_back(Send("time 300"));
        steps.push_back(Send("go"));
        steps.push_back(Await("move "));
        steps.push_back(Send("ping 1"));
        steps.push_back(Await("pong 1"));
        PlaySession play;
        const SessionResult result = play.Run(steps);
        ExpectCleanEnd(result);
        const std::vector<std::string> lines = PlaySession::Lines(result);
        ASSERT_EQ(lines.size(), plies == 99 ? 3u : 2u);
        EXPECT_EQ(lines[0].rfind("move ", 0), 0u);
        if (plies == 99) {
            EXPECT_EQ(lines[1], "1/2-1/2 {The 50 moves rule}");
        }
        EXPECT_EQ(lines.back(), "pong 1");
    }
}

TEST(PlaySession, TheEngineAnswersWithLegalMoves)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* fen;    // the position the engine moved in
        const char* moves;  // played before the engine's move
    };
    const std::vector<Case> cases = {
        {"new, then go", {Send("xboard"), Send("new"), Send("go"), Await("move ")},
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
        {"a user move", {Send("xboard"), Send("new"), Send("usermove e2e4"), Await("move ")},
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4"},
        {"a bare move after setboard and go", {Send("xboard"), Send(std::string("setboard ") + MiddleGame), Send("time 300"),
          Send("go"), Await("move ")},
         MiddleGame, ""},
        {"the engine playing Black after setboard", {Send("xboard"), Send(std::string("setboard ") + MiddleGame),
          Send("level 0 1 0"), Send("time 300"), Send("force"), Send("d2d3"), Send("go"), Await("move ")},
         MiddleGame, "d2d3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaySession play;
        const SessionResult result = play.Run(c.steps);
        ExpectCleanEnd(result);
        const std::vector<std::string> moves = MovesSent(PlaySession::Lines(result));
        ASSERT_EQ(moves.size(), 1u);
        auto position = PositionFromFen(c.fen);
        PlayMoves(*position, c.moves);
        EXPECT_NE(LegalMove(*position, moves[0].c_str()), 0u) << moves[0];
    }
}

TEST(PlaySession, StopWordsEndTheSearch)
{
    // The default time control gives the first move 50 minutes: only the stop word can end it. The
    // move is still sent; after "?" the engine answers the next move, after "force" it does not.
    for (const bool force : {false, true}) {
        const char* const word = force ? "force" : "?";
        SCOPED_TRACE(word);
        PlaySession play;
        ProgramSession session(play.options);
        for (const std::string& line : {std::string("xboard"), std::string("setboard ") + MiddleGame, std::string("go")})
            session.Send(line);
        ASSERT_TRUE(session.WaitFor("\n 2 ")) << session.Output();
        session.Send(word);
        ASSERT_TRUE(session.WaitFor("move ")) << session.Output();
        ASSERT_TRUE(session.WaitFor("\n")) << session.Output();
        const std::vector<std::string> sent = MovesSent(TextLines(session.Output()));
        ASSERT_EQ(sent.size(), 1u);
        // The first legal reply, then a ping that comes back after any answer.
        auto position = PositionFromFen(MiddleGame);
        PlayMoves(*position, sent[0].c_str());
        CMove list[MaxMoves];
        ASSERT_GT(GenerateLegalMoves(*position, list), 0);
        session.Send("nopost");
        session.Send("time 300");
        session.Send(MoveToCoordinates(list[0]).Str());
        session.Send("ping 1");
        ASSERT_TRUE(session.WaitFor("pong 1")) << session.Output();
        const SessionResult result = QuitAndExpectCleanEnd(session);
        EXPECT_EQ(MovesSent(TextLines(result.output)).size(), force ? 1u : 2u);
    }
}

// The engine, pondering on, searches its first move with the default 50 minutes, so that only the
// stop word ends the search; the word and a ping come during the search. Then a second move, after
// which the engine ponders.
void StopWordDuringTheOwnSearch(const std::string& word, bool ponders)
{
    PlaySession play(std::string(SmallTables) + "pondering=hard\n");
    play.options.timeoutSeconds = 30;
    ProgramSession session(play.options);
    for (const std::string& line : {std::string("xboard"), std::string("setboard ") + MiddleGame, std::string("go")})
        session.Send(line);
    ASSERT_TRUE(session.WaitFor("\n 2 ")) << session.Output();
    session.Send(word);
    session.Send("ping 1");
    ASSERT_TRUE(session.WaitFor("\nmove ")) << session.Output();
    ASSERT_TRUE(session.WaitFor("\n")) << session.Output();
    if (ponders) {
        // The ponder search shows its thinking; "force" ends it, and only then come the pongs.
        ASSERT_TRUE(session.WaitFor("\n 2 ")) << session.Output();
        session.Send("force");
        session.Send("ping 2");
        EXPECT_TRUE(session.WaitFor("pong 1\npong 2\n")) << session.Output();
    } else {
        // Nothing but the pong follows the move.
        ASSERT_TRUE(session.WaitFor("pong 1\n")) << "no answer after the move\n" << session.Output();
        const std::string output = session.Output();
        const std::size_t move = output.rfind("\nmove ");
        ASSERT_NE(move, std::string::npos);
        EXPECT_EQ(output.substr(output.find('\n', move + 1) + 1), "pong 1\n");
    }
    // Once the word has been taken, the next move is pondered on again.
    for (const std::string& line : {std::string("setboard ") + MiddleGame, std::string("level 0 1 0"),
                                    std::string("time 300"), std::string("go")})
        session.Send(line);
    ASSERT_TRUE(session.WaitFor("\nmove ")) << session.Output();
    ASSERT_TRUE(session.WaitFor("\n 2 ")) << "no ponder search\n" << session.Output();
    session.Send("force");
    session.Send("ping 3");
    ASSERT_TRUE(session.WaitFor("pong 3\n")) << session.Output();
    const SessionResult result = QuitAndExpectCleanEnd(session);
    EXPECT_EQ(MovesSent(TextLines(result.output)).size(), 2u);
}

TEST(PlaySession, AStopWordDuringTheOwnSearchLeavesNoPonderSearchBehind)
{
    // The move is still sent; then the stop word and the ping behind it are answered at once, with
    // no ponder search in between, which would keep them waiting without a time limit. "?" only
    // asks for the move now: the ponder search follows as always, until a reply or a stop.
    for (const char* word : {"new", "force", "result 1-0 {White mates}", "undo", "remove", "exit"}) {
        SCOPED_TRACE(word);
        StopWordDuringTheOwnSearch(word, false);
    }
    SCOPED_TRACE("?");
    StopWordDuringTheOwnSearch("?", true);
}

TEST(PlaySession, ForceLeavesTheMovesToTheUser)
{
    PlaySession play;
    const SessionResult result = play.Run({Send("xboard"), Send("new"), Send("force"), Send("e2e4"), Send("e7e5"),
                                           Send("ping 1"), Await("pong 1")});
    ExpectCleanEnd(result);
    EXPECT_EQ(PlaySession::Lines(result), (std::vector<std::string>{"pong 1"}));
}

TEST(PlaySession, AnalysisShowsThinkingUntilExit)
{
    PlaySession play;
    const SessionResult result =
        play.Run({Send("xboard"), Send(std::string("setboard ") + MiddleGame), Send("post"), Send("analyze"),
                  Await("\n 3 "), Send("exit"), Send("ping 1"), Await("pong 1"), Send("d2d3"), Send("ping 2"),
                  Await("pong 2")});
    ExpectCleanEnd(result);
    const std::vector<std::string> lines = PlaySession::Lines(result);
    // Thinking lines of depths 1 to 3 at least, no move, and nothing after the analysis but the
    // pongs: after "exit" the move is only made.
    int thinking = 0;
    for (const std::string& line : lines)
        thinking += line.rfind(" 1 ", 0) == 0 || line.rfind(" 2 ", 0) == 0 || line.rfind(" 3 ", 0) == 0;
    EXPECT_GE(thinking, 3);
    EXPECT_TRUE(MovesSent(lines).empty());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "pong 1");
    EXPECT_EQ(lines.back(), "pong 2");
    // The analysis was of the position set up: the log shows the variations starting from it.
    EXPECT_TRUE(ContainsInOrder(play.Log(), {"I: analyze", "I: exit", "I: ping 1"}));
}

// A book with these games' first moves from the initial position, each seen in three games.
std::string BookOfFirstMoves(const std::vector<std::string>& moves)
{
    std::vector<std::string> games;
    for (const std::string& move : moves)
        games.insert(games.end(), MinBookCount, move);
    return ExpectedBookBytes(games, 1);
}

TEST(PlaySession, TheBookNamedInTheConfigurationIsPlayed)
{
    // The book holds only Nh3, which no search of a few milliseconds would choose.
    PlaySession play(std::string(SmallTables) + "use_hints=off\nopening_book=book.bk\n");
    WriteFileBytes(play.scratch.Path("book.bk"), BookOfFirstMoves({"g1h3"}));
    const SessionResult result = play.Run({Send("xboard"), Send("new"), Send("level 0 1 0"), Send("time 300"),
                                           Send("go"), Await("move "), Send("ping 1"), Await("pong 1")});
    ExpectCleanEnd(result);
    EXPECT_EQ(PlaySession::Lines(result),
              (std::vector<std::string>{"0 0 0 0 Book moves: Nh3 (100%, 3)", "move g1h3", "pong 1"}));
}

TEST(PlaySession, AnalysisSearchesWherePlayNeedsNoSearch)
{
    // A hint, a book move or the only legal move gives a move at once in play; an analysis searches
    // and posts its thinking all the same, until "exit".
    const std::string bookIni = std::string(SmallTables) + "use_hints=off\nopening_book=book.bk\n";
    struct Case {
        const char* name;
        std::string ini;
        const char* position;
    };
    const Case cases[] = {
        {"the hint of the initial position", SmallTables, "new"},
        {"book moves of the initial position", bookIni, "new"},
        {"the only legal move", SmallTables, "setboard 8/8/8/8/8/8/5k2/r6K w - - 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaySession play(c.ini);
        play.options.timeoutSeconds = 30;
        WriteFileBytes(play.scratch.Path("book.bk"), BookOfFirstMoves({"e2e4", "d2d4"}));
        const SessionResult result = play.Run({Send("xboard"), Send(c.position), Send("post"), Send("analyze"),
                                               Await("\n 2 "), Send("exit"), Send("ping 1"), Await("pong 1")});
        ExpectCleanEnd(result);
        const std::vector<std::string> lines = PlaySession::Lines(result);
        if (lines.size() < 3) {
            ADD_FAILURE() << "no analysis";
            continue;
        }
        EXPECT_EQ(lines[0].rfind(" 1 ", 0), 0u) << lines[0];
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("Book moves"), std::string::npos) << line;
        EXPECT_TRUE(MovesSent(lines).empty());
        EXPECT_EQ(lines.back(), "pong 1");
    }
}

TEST(PlaySession, AnalysisStartsAgainAfterEveryChangeOfThePosition)
{
    // Each command ends the running analysis and starts one of the position it leaves: its first
    // thinking line (depth 1, which the old analysis has left behind) comes after the command, and
    // its variation starts in that position.
    struct Change {
        std::vector<std::string> send;
        const char* fen;    // the position analysed next, from FEN ...
        const char* moves;  // ... and these moves
    };
    const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const std::vector<Change> changes = {
        {{"analyze"}, start, ""},
        {{"e2e4"}, start, "e2e4"},
        {{"usermove e7e5"}, start, "e2e4 e7e5"},
        {{"g1f3"}, start, "e2e4 e7e5 g1f3"},
        {{"b8c6"}, start, "e2e4 e7e5 g1f3 b8c6"},
        {{"undo"}, start, "e2e4 e7e5 g1f3"},
        {{"remove"}, start, "e2e4"},
        {{std::string("setboard ") + MiddleGame}, MiddleGame, ""},
        {{"new"}, start, ""},
    };
    PlaySession play;
    play.options.timeoutSeconds = 30;
    ProgramSession session(play.options);
    session.Send("xboard");
    session.Send("post");
    for (const Change& change : changes) {
        SCOPED_TRACE(change.send.back());
        for (const std::string& line : change.send)
            session.Send(line);
        ASSERT_TRUE(session.WaitFor("\n 1 ")) << "no new analysis\n" << session.Output();
        ASSERT_TRUE(session.WaitFor("\n 2 ")) << session.Output();
    }
    session.Send("exit");
    session.Send("ping 1");
    ASSERT_TRUE(session.WaitFor("pong 1\n")) << session.Output();
    const SessionResult result = QuitAndExpectCleanEnd(session);

    // The first depth-1 line of each analysis, in order.
    std::vector<std::string> firstLines;
    bool previousAtDepthOne = false;
    for (const std::string& line : TextLines(result.output)) {
        const bool atDepthOne = line.rfind(" 1 ", 0) == 0;
        if (atDepthOne && !previousAtDepthOne)
            firstLines.push_back(line);
        previousAtDepthOne = atDepthOne;
    }
    ASSERT_EQ(firstLines.size(), changes.size()) << result.output;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].send.back());
        auto position = PositionFromFen(changes[i].fen);
        PlayMoves(*position, changes[i].moves);
        EXPECT_TRUE(StartsIn(FirstVariationMove(firstLines[i]), *position)) << firstLines[i];
    }
    EXPECT_TRUE(MovesSent(TextLines(result.output)).empty());
}

TEST(PlaySession, ConsoleUndoRemoveAndResult)
{
    PlaySession play;
    const SessionResult result =
        play.Run({Send("force"), Send("e2e4"), Send("e7e5"), Send("g1f3"), Send("remove"), Send("undo"),
                  Send("setboard 8/8/8/8/8/8/8/8 w - - 0 1"), Send("result 1-0 {White wins}"), Send("display")});
    ExpectCleanEnd(result);
    const std::vector<std::string> lines = PlaySession::Lines(result);
    EXPECT_TRUE(ContainsInOrder(lines, {
        "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1",
        "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 1",
        "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",   // remove: two plies
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",      // undo: one
        "Illegal position: 8/8/8/8/8/8/8/8 w - -",
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",      // result: a new game
    }));
}

TEST(PlaySession, QuitWhileThinkingOrPondering)
{
    struct Case {
        const char* name;
        std::string ini;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"thinking", SmallTables,
         {Send("xboard"), Send(std::string("setboard ") + MiddleGame), Send("go"), Await("\n 2 "), Send("quit")}},
        {"pondering", std::string(SmallTables) + "pondering=hard\n",
         {Send("xboard"), Send(std::string("setboard ") + MiddleGame), Send("level 0 1 0"), Send("time 300"),
          Send("go"), Await("move "), Await("\n 2 "), Send("quit")}},
        {"analyzing", SmallTables,
         {Send("xboard"), Send(std::string("setboard ") + MiddleGame), Send("analyze"), Await("\n 2 "), Send("quit")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaySession play(c.ini);
        ExpectCleanEnd(play.Run(c.steps));
    }
}

// The numbers of the "Number of nodes = " lines.
std::vector<long> NodeCounts(const std::string& output)
{
    std::vector<long> counts;
    for (const std::string& line : TextLines(output)) {
        if (line.rfind("Number of nodes = ", 0) == 0)
            counts.push_back(std::stol(line.substr(18)));
    }
    return counts;
}

TEST(PlaySession, PonderHitAndMiss)
{
    for (const bool hit : {true, false}) {
        SCOPED_TRACE(hit ? "hit" : "miss");
        PlaySession play(std::string(SmallTables) + "pondering=hard\n");
        ProgramSession session(play.options);
        // The engine, White, moves and starts pondering; its ponder search shows its first line, one
        // move ahead.
        const Prediction prediction = PlayFirstMove(session);
        ASSERT_FALSE(prediction.reply.empty()) << "no predicted reply\n" << session.Output();
        ASSERT_TRUE(session.WaitFor("(-30000, 30000): 2. ")) << session.Output();
        const std::string reply = ReplyTo(prediction, hit);
        session.Send(reply);
        ASSERT_TRUE(session.WaitFor("If there is a difference use the time command to correct the remaining time.\n"))
            << session.Output();
        session.Send("easy");
        const SessionResult result = QuitAndExpectCleanEnd(session);
        const std::vector<long> counts = NodeCounts(result.output);
        ASSERT_EQ(counts.size(), 2u) << result.output;
        EXPECT_GT(counts[0], 0);
        if (hit) {
            EXPECT_EQ(counts[1], 0);
        } else {
            EXPECT_GT(counts[1], 0);
        }
        // The second move is legal in the position after the reply.
        auto position = PositionFromFen(prediction.fen);
        PlayMoves(*position, reply.c_str());
        const std::vector<std::string> moves = MovesSent(TextLines(result.output));
        ASSERT_EQ(moves.size(), 2u);
        EXPECT_NE(LegalMove(*position, moves[1].c_str()), 0u) << moves[1];
    }
}

TEST(PlaySession, AnalysisAfterPlayTakesThePredictedReplyAsAMove)
{
    // The engine moved and predicted a reply; then the user analyses and plays that very reply. It
    // is a new position like any move, not a ponder hit: the analysis starts again from it.
    PlaySession play(std::string(SmallTables) + "pondering=hard\n");
    play.options.timeoutSeconds = 30;
    ProgramSession session(play.options);
    const Prediction prediction = PlayFirstMove(session);
    ASSERT_FALSE(prediction.reply.empty()) << "no predicted reply\n" << session.Output();
    // The analysis of the position after the engine's move, Black to move at move 1, has begun:
    // the lines of the ponder search before it start at move 2, one move ahead.
    session.SendBytes("force\nanalyze\n");
    ASSERT_TRUE(session.WaitFor("(-30000, 30000): 1. ...")) << session.Output();
    session.Send(prediction.reply);
    // The move is made and shown; the first line of the new analysis follows: White to move after
    // the reply, at move 2 of the game.
    ASSERT_TRUE(session.WaitFor("\nsetboard ")) << "the move was not taken\n" << session.Output();
    ASSERT_TRUE(session.WaitFor("(-30000, 30000): ")) << "no new analysis\n" << session.Output();
    ASSERT_TRUE(session.WaitFor("\n")) << session.Output();
    const std::string output = session.Output();
    const std::size_t at = output.find("(-30000, 30000): ", output.rfind("\nsetboard ")) + 17;
    const std::string variation = output.substr(at, output.find('\n', at) - at);
    ASSERT_EQ(variation.rfind("2. ", 0), 0u) << variation;
    auto position = PositionFromFen(prediction.fen);
    PlayMoves(*position, prediction.reply.c_str());
    VariationStart start;
    start.moveNumber = position->ply / 2 + 1;  // the FEN's count starts at the engine's move
    start.san = variation.substr(3, variation.find(' ', 3) - 3);
    EXPECT_TRUE(StartsIn(start, *position)) << variation;
    session.SendBytes("exit\nquit\n");
    ExpectCleanEnd(session.Finish());
}

}  // namespace
