// Lines that reach the program together, in one write, as a GUI sends them: one "undo" per ply or
// one move per ply when the user steps through a game in analysis, "exit" with "force", a move with
// "new" behind it, "go" with "force" or "?". Each line is taken in turn: a search started for an
// earlier line stops at once, only the last line's search runs, and nothing waits behind a search
// that nobody will stop.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/board/fen.h"
#include "tests/support/fixtures.h"
#include "tests/support/play_session.h"
#include "tests/support/session.h"

namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// 1.e4 e5 2.Nf3 Nc6 3.Bc4 Nf6 4.d3 Bc5: move 5, White to move.
const char* const Opening = "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 f8c5";
const char* const PonderIni = "log_file=session.log\nmax_transp_size=1\nmax_pawns_size=1\npondering=hard\n";

// A position given as a FEN and the moves played from it.
struct Place {
    std::string fen;
    std::string moves;
};

std::unique_ptr<CPosition> PositionAt(const Place& place)
{
    auto position = PositionFromFen(place.fen);
    PlayMoves(*position, place.moves.c_str());
    return position;
}

// The thinking lines of the text, in order.
std::vector<std::string> ThinkingLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& line : TextLines(text)) {
        if (IsThinkingLine(line))
            lines.push_back(line);
    }
    return lines;
}

// The program in an xboard session, analysing the position after the opening until depth 2 at
// least, with a hang check of half a minute.
struct OpeningAnalysis {
    OpeningAnalysis() : session(WithShortHangCheck(play.options)) { Start(); }

    static SessionOptions WithShortHangCheck(SessionOptions options)
    {
        options.timeoutSeconds = 30;
        return options;
    }

    void Start()
    {
        for (const char* line : {"xboard", "post", "new", "force"})
            session.Send(line);
        std::istringstream moves(Opening);
        for (std::string move; moves >> move;)
            session.Send(move);
        session.Send("analyze");
        ASSERT_TRUE(session.WaitFor("\n 2 ")) << session.Output();
    }

    PlaySession play;
    ProgramSession session;
};

TEST(InputBurst, AnalysisFollowsPositionChangesSentTogether)
{
    // Three positions that differ in move number or side to move: the one analysed before the
    // burst, the one its first line leaves, and the final one. After the burst no thinking line
    // is about the middle position; the analysis shows the final one. Then "exit", "force", a
    // level, both clocks and "go" in one write bring a move in the final position, and a ping its
    // pong.
    struct Case {
        const char* name;
        std::string burst;
        Place middle;
        Place final;
    };
    const std::string opening = Opening;
    const std::vector<Case> cases = {
        {"two undos", "undo\nundo\n", {StartFen, "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3"},
         {StartFen, "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6"}},
        {"two moves", "c2c3\nusermove d7d6\n", {StartFen, opening + " c2c3"}, {StartFen, opening + " c2c3 d7d6"}},
        {"two setboards",
         "setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 2\n"
         "setboard r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 4 4\n",
         {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 2", ""},
         {"r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 4 4", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpeningAnalysis analysis;
        if (HasFatalFailure())
            return;
        ProgramSession& session = analysis.session;
        const std::size_t before = session.Output().size();
        session.SendBytes(c.burst);
        // A new analysis starts at depth 1, which the one before the burst has left behind, and
        // goes on to depth 3.
        ASSERT_TRUE(session.WaitFor("\n 1 ")) << session.Output();
        ASSERT_TRUE(session.WaitFor("\n 3 ")) << session.Output();
        ASSERT_TRUE(session.WaitFor("\n")) << session.Output();
        const std::vector<std::string> thinking = ThinkingLines(session.Output().substr(before));
        ASSERT_FALSE(thinking.empty());
        auto middle = PositionAt(c.middle);
        auto final = PositionAt(c.final);
        bool finalSeen = false;
        for (const std::string& line : thinking) {
            const VariationStart start = FirstVariationMove(line);
            EXPECT_FALSE(StartsIn(start, *middle)) << "a search of the middle position: " << line;
            finalSeen = finalSeen || StartsIn(start, *final);
        }
        EXPECT_TRUE(finalSeen) << session.Output().substr(before);
        EXPECT_TRUE(StartsIn(FirstVariationMove(thinking.back()), *final)) << thinking.back();

        session.SendBytes("exit\nforce\nlevel 0 1 0\ntime 3000\notim 3000\ngo\n");
        ASSERT_TRUE(session.WaitFor("\nmove ")) << "no move after the analysis\n" << session.Output();
        ASSERT_TRUE(session.WaitFor("\n")) << session.Output();
        const std::vector<std::string> moves = MovesSent(TextLines(session.Output()));
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_NE(LegalMove(*final, moves[0].c_str()), 0u) << moves[0];
        session.Send("ping 1");
        EXPECT_TRUE(session.WaitFor("pong 1\n")) << session.Output();
        QuitAndExpectCleanEnd(session);
    }
}

TEST(InputBurst, AnalysisGoesOnAfterARefusedLine)
{
    // The line stops the analysis and is refused, by its handler (with an answer) or by the command
    // table (silently, in protocol mode): the position stays, and so does its analysis, which
    // starts again at depth 1.
    struct Case {
        const char* line;
        const char* answer;  // without its line end, which starts the next line; empty: none
    };
    const Case cases[] = {
        {"setboard 8/8/8/8/8/8/8/8 w - - 0 1", "tellusererror Illegal position: 8/8/8/8/8/8/8/8 w - -"},
        {"e7e5", "Bad move: e7e5"},
        // Four FEN fields, as an EPD line gives them: the move counters are missing.
        {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", ""},
        {"usermove", ""},
        {"usermove e7e5 x", ""},
        {"result", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        OpeningAnalysis analysis;
        if (HasFatalFailure())
            return;
        ProgramSession& session = analysis.session;
        // The first analysis is past depth 1: a line of depth 1 from now on is a new analysis.
        const std::size_t sent = session.Output().rfind('\n') + 1;
        session.Send(c.line);
        if (*c.answer != '\0') {
            ASSERT_TRUE(session.WaitFor(c.answer)) << session.Output();
        }
        ASSERT_TRUE(session.WaitFor("\n 1 ")) << "the analysis stopped\n" << session.Output();
        ASSERT_TRUE(session.WaitFor("\n")) << session.Output();
        const std::string after = session.Output().substr(sent);
        // Nothing but the answer, if any, among the thinking lines and their per-move progress.
        for (const std::string& line : TextLines(after)) {
            const std::size_t digit = line.rfind(' ', 0) == 0 ? 1 : 0;
            EXPECT_TRUE(line == c.answer || (line.size() > digit && std::isdigit(static_cast<unsigned char>(line[digit]))))
                << line;
        }
        const std::vector<std::string> thinking = ThinkingLines(after);
        ASSERT_FALSE(thinking.empty());
        auto position = PositionAt({StartFen, Opening});
        EXPECT_TRUE(StartsIn(FirstVariationMove(thinking.back()), *position)) << thinking.back();
        session.SendBytes("exit\nping 1\n");
        EXPECT_TRUE(session.WaitFor("pong 1\n")) << session.Output();
        const SessionResult result = QuitAndExpectCleanEnd(session);
        EXPECT_EQ(result.output.find("Bad command"), std::string::npos) << "protocol mode";
    }
}

// The engine, White, plays its first move quickly and ponders. The reply comes with a clock of an
// hour (a search of 150 s) and with `after` behind it, all in one write: the engine moves at once
// and answers what follows at once.
void ReplyWithLinesBehind(bool predicted, const std::string& after, const std::string& answer)
{
    PlaySession play(PonderIni);
    play.options.timeoutSeconds = 60;
    ProgramSession session(play.options);
    const Prediction prediction = PlayFirstMove(session);
    ASSERT_FALSE(prediction.reply.empty()) << "no predicted reply\n" << session.Output();
    const std::string reply = ReplyTo(prediction, predicted);
    session.SendBytes("time 360000\notim 360000\nusermove " + reply + "\n" + after);
    ASSERT_TRUE(session.WaitFor("\nmove ")) << session.Output();
    ASSERT_TRUE(session.WaitFor("If there is a difference use the time command to correct the remaining time.\n"))
        << session.Output();
    EXPECT_TRUE(session.WaitFor(answer)) << "no answer after the move\n" << session.Output();
    QuitAndExpectCleanEnd(session);
}

TEST(InputBurst, AReplyWithAStopWordBehindIt)
{
    // A missed reply: the search it starts stops at once for "new", and no ponder search starts.
    // A predicted reply lets the ponder search run on under its clock; "new" stops it.
    for (const bool predicted : {false, true}) {
        SCOPED_TRACE(predicted ? "predicted" : "missed");
        ReplyWithLinesBehind(predicted, "new\nping 1\n", "pong 1\n");
    }
}

TEST(InputBurst, GoWithAStopWordBehindIt)
{
    // The default level gives the search 50 minutes: only the stop word behind "go" makes the move
    // come at once. After "force" nothing else comes but the pong; after "?" the engine ponders
    // as usual when it has a predicted reply, until "force".
    for (const char* word : {"force", "?"}) {
        SCOPED_TRACE(word);
        PlaySession play(PonderIni);
        play.options.timeoutSeconds = 60;
        ProgramSession session(play.options);
        for (const std::string& line : {std::string("xboard"), std::string("post"), std::string("setboard ") + MiddleGame})
            session.Send(line);
        session.SendBytes(std::string("go\n") + word + "\nping 1\n");
        ASSERT_TRUE(session.WaitFor("\nmove ")) << session.Output();
        ASSERT_TRUE(session.WaitFor("\n")) << session.Output();
        if (std::string(word) == "force") {
            EXPECT_TRUE(session.WaitFor("pong 1\n")) << session.Output();
            EXPECT_EQ(session.OutputSinceWait(), "");
        } else {
            // A ponder search follows when the search left a predicted reply: "force" ends it.
            session.SendBytes("force\nping 2\n");
            EXPECT_TRUE(session.WaitFor("pong 1\npong 2\n")) << session.Output();
        }
        const SessionResult result = QuitAndExpectCleanEnd(session);
        EXPECT_EQ(MovesSent(TextLines(result.output)).size(), 1u);
    }
}

TEST(InputBurst, AMoveTypedAtTheConsoleDuringTheSearchIsAnswered)
{
    // With pondering on, the typed move ends the engine's search; the engine moves, starts no
    // ponder search, and takes the typed move: a reply, or "Bad move" when the engine's move
    // has made it impossible.
    PlaySession play(PonderIni);
    play.options.timeoutSeconds = 60;
    ProgramSession session(play.options);
    for (const std::string& line :
         {std::string("setboard ") + MiddleGame, std::string("level 0 1 0"), std::string("time 6000"), std::string("go")})
        session.Send(line);
    ASSERT_TRUE(session.WaitFor(" 2 ")) << session.Output();
    session.Send("a7a6");
    ASSERT_TRUE(session.WaitFor("\nmove ")) << session.Output();
    ASSERT_TRUE(session.WaitFor("If there is a difference use the time command to correct the remaining time.\n"))
        << session.Output();
    EXPECT_GE(session.WaitForAny({"\nmove ", "Bad move: a7a6\n"}), 0) << "the typed move waits\n"
                                                                           << session.Output();
    QuitAndExpectCleanEnd(session);
}

TEST(InputBurst, ResultAfterAStopWordWhileIdleIsTakenAtOnce)
{
    // No search ran since "new" and "force": the stop they raised has nobody to take it, and the
    // result line does not wait for it.
    PlaySession play;
    ProgramSession session(play.options);
    session.SendBytes("xboard\nnew\nforce\nping 0\n");
    ASSERT_TRUE(session.WaitFor("pong 0\n")) << session.Output();
    const auto start = std::chrono::steady_clock::now();
    session.SendBytes("result 1-0 {x}\nping 1\n");
    ASSERT_TRUE(session.WaitFor("pong 1\n")) << session.Output();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    QuitAndExpectCleanEnd(session);
}

}  // namespace
