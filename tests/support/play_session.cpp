/*
 * Drives the real program through ProgramSession for game tests. PlaySession writes Marox.ini into
 * its own scratch directory and runs scripts of sends and awaits, and free functions read the
 * output back. The readers check the banner and feature lines, strip move lines down to their
 * moves, and check thinking-line variations and console predictions against positions rebuilt from
 * FEN, using GenerateLegalMoves and the SAN text. PlayFirstMove, ReadPrediction and ReplyTo form
 * one chain: play a move, read what the engine predicts, then pick a reply that matches that
 * prediction or deliberately does not.
 */
#include "tests/support/play_session.h"

#include <cstdlib>
#include <sstream>

#include "core/board/fen.h"
#include "core/board/move_text.h"
#include "tests/support/perft.h"

const std::string Banner = "Marox 9.32 (c) 2026 the Marox authors";
const std::vector<std::string> Features = {"feature myname=\"Marox 9.32\"", "feature setboard=1", "feature ping=1",
                                           "feature usermove=1", "feature ics=1", "feature analyze=1",
                                           "feature done=1"};
const char* const SmallTables = "log_file=session.log\nmax_transp_size=1\nmax_pawns_size=1\n";
const char* const MiddleGame = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 0 1";

Step Send(const std::string& line)
{
    return {line, ""};
}

Step Await(const std::string& text)
{
    return {"", text};
}

PlaySession::PlaySession(const std::string& program, const std::string& ini)
{
    // The ini goes into the scratch directory, which is also the program's working directory
    // through options.workDirectory, before Run starts any program.
    WriteFileBytes(scratch.Path("Marox.ini"), ini);
    options.program = program;
    options.workDirectory = scratch.Path("");
    // Hang check: Collect kills the program once it has run for two minutes.
    options.timeoutSeconds = 120;
}

SessionResult PlaySession::Run(const std::vector<Step>& steps)
{
    // Each Run starts a fresh program with the same options and the same scratch directory. Finish
    // closes its input and waits for it to end.
    ProgramSession session(options);
    for (const Step& step : steps) {
        // A step counts as a wait whenever its await is non-empty. A step built by Send with an
        // empty line still sends a bare new line.
        if (!step.await.empty()) {
            if (!session.WaitFor(step.await)) {
                ADD_FAILURE() << "never came: \"" << step.await << "\"\noutput:\n" << session.Output();
                // After a failed wait the loop stops, and Finish closes the input at once.
                break;
            }
            continue;
        }
        session.Send(step.send);
    }
    return session.Finish();
}

std::vector<std::string> PlaySession::Lines(const SessionResult& result)
{
    std::vector<std::string> lines = TextLines(result.output);
    EXPECT_GE(lines.size(), 2u);
    // With fewer than two lines the EXPECT fails and every line is returned unchanged. Otherwise
    // the two checked header lines are removed.
    if (lines.size() >= 2) {
        EXPECT_EQ(lines[0], Banner);
        EXPECT_EQ(lines[1], "feature done=0");
        lines.erase(lines.begin(), lines.begin() + 2);
    }
    return lines;
}

std::vector<std::string> PlaySession::Log() const
{
    // Read after the program has ended. LogLines strips the bracketed number from each log line.
    return LogLines(ReadFileBytes(scratch.Path("session.log")));
}

void ExpectCleanEnd(const SessionResult& result)
{
    EXPECT_FALSE(result.timedOut) << "the program hung";
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
}

SessionResult QuitAndExpectCleanEnd(ProgramSession& session)
{
    session.Send("quit");
    const SessionResult result = session.Finish();
    ExpectCleanEnd(result);
    return result;
}

// The "move" lines of the output, without "move " (and the console's arrow).
std::vector<std::string> MovesSent(const std::vector<std::string>& lines)
{
    std::vector<std::string> moves;
    for (const std::string& line : lines) {
        if (line.rfind("move ", 0) == 0)
            moves.push_back(line.substr(5, line.find(' ', 5) == std::string::npos ? std::string::npos : line.find(' ', 5) - 5));
    }
    return moves;
}

VariationStart FirstVariationMove(const std::string& line)
{
    std::istringstream words(line);
    std::string word;
    for (int i = 0; i < 4; ++i)
        words >> word;  // depth, score, time, nodes
    VariationStart start;
    // The fifth word is the move number with its dot, which atoi reads up to the dot: "12." gives
    // 12. Black's moves carry an extra "..." word, which is skipped before the SAN.
    words >> word;
    start.moveNumber = std::atoi(word.c_str());
    words >> word;
    start.blackMoves = word == "...";
    if (start.blackMoves)
        words >> word;
    start.san = word;
    return start;
}

::testing::AssertionResult StartsIn(const VariationStart& start, CPosition& position)
{
    // The move number follows from ply: ply 0 and 1 are move 1, and ply 3 gives 3 / 2 + 1 = 2 with
    // Black to move. Black moves when whiteToMove is 0.
    if (start.moveNumber != position.ply / 2 + 1 || start.blackMoves != (position.whiteToMove == 0))
        return ::testing::AssertionFailure() << "move " << start.moveNumber << (start.blackMoves ? " ... " : " ")
                                             << start.san << " at ply " << position.ply;
    CMove list[MaxMoves];
    const int count = GenerateLegalMoves(position, list);
    for (int i = 0; i < count; ++i) {
        // The line's SAN is compared as text with MoveToSan's output, so it must match the
        // engine's own spelling exactly.
        if (MoveToSan(list[i], position, true).Str() == start.san)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << start.san << " is not a legal move here";
}

bool IsThinkingLine(const std::string& line)
{
    std::istringstream words(line);
    int depth = 0;
    int score = 0;
    int time = 0;
    long nodes = 0;
    // The line must begin with a space and then read as four numbers; the stream skips that
    // leading space itself. " 3 25 1 804 1. e4" passes, while a text line that merely begins with
    // a space fails at its first word.
    return line.rfind(' ', 0) == 0 && static_cast<bool>(words >> depth >> score >> time >> nodes);
}

Prediction ReadPrediction(const std::string& output)
{
    // The board is shown before the move is sent, the prediction after it.
    Prediction prediction;
    std::string setboard;
    std::string san;
    for (const std::string& line : TextLines(output)) {
        if (line.rfind("setboard ", 0) == 0)
            setboard = line.substr(9);
        // Only the first prediction is taken. The FEN is fixed to the setboard line seen last
        // before it, and later setboard lines no longer change it.
        if (line.rfind("Predicted answer = ", 0) == 0 && san.empty()) {
            san = line.substr(19);
            prediction.fen = setboard;
        }
    }
    // Without both a FEN and a prediction, the returned Prediction has an empty reply.
    if (prediction.fen.empty() || san.empty())
        return prediction;
    auto position = PositionFromFen(prediction.fen);
    CMove list[MaxMoves];
    const int count = GenerateLegalMoves(*position, list);
    for (int i = 0; i < count; ++i) {
        // The reply stays empty when no legal move's SAN matches the predicted text.
        if (MoveToSan(list[i], *position, true).Str() == san)
            prediction.reply = MoveToCoordinates(list[i]).Str();
    }
    return prediction;
}

Prediction PlayFirstMove(ProgramSession& session)
{
    // "time 300" is three seconds in the protocol's centiseconds.
    for (const std::string& line :
         {std::string("setboard ") + MiddleGame, std::string("level 0 1 0"), std::string("time 300"), std::string("go")})
        session.Send(line);
    // The wait ends at this console text, and the prediction is then read from all the output so
    // far.
    if (!session.WaitFor("If there is a difference use the time command to correct the remaining time.\n")) {
        ADD_FAILURE() << "no move\n" << session.Output();
        return {};
    }
    return ReadPrediction(session.Output());
}

std::string ReplyTo(const Prediction& prediction, bool predicted)
{
    std::string reply = prediction.reply;
    if (predicted)
        return reply;
    auto position = PositionFromFen(prediction.fen);
    CMove list[MaxMoves];
    const int count = GenerateLegalMoves(*position, list);
    // Moves are taken in generation order until one differs from the prediction. With prediction
    // e2e4 and moves [e2e4, d2d4, ...], the loop sets reply to e2e4, goes on, then stops at d2d4.
    // When the only legal move is the predicted one, that move is returned.
    for (int i = 0; i < count && reply == prediction.reply; ++i)
        reply = MoveToCoordinates(list[i]).Str();
    return reply;
}
