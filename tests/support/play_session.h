// Support for games against the real program through pipes, as an interface plays them: scripts
// of lines to send and texts to await, a scratch directory with Marox.ini, and readers of what the
// program printed (the moves sent, the first move of a thinking line's variation).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board/position.h"
#include "tests/support/fixtures.h"
#include "tests/support/scratch.h"
#include "tests/support/session.h"

extern const std::string Banner;
extern const std::vector<std::string> Features;
// Small tables keep the start fast; the log is session.log.
extern const char* const SmallTables;
// Without hints or book entries, with many legal moves.
extern const char* const MiddleGame;

// One step of a script: a line to send, or a text to wait for in the program's output.
struct Step {
    std::string send;
    std::string await;
};

Step Send(const std::string& line);
Step Await(const std::string& text);

// The program of the test binary (MAROX_PROGRAM_PATH) in a scratch directory of its own.
class PlaySession {
public:
#ifdef MAROX_PROGRAM_PATH
    explicit PlaySession(const std::string& ini = SmallTables) : PlaySession(MAROX_PROGRAM_PATH, ini) {}
#endif
    PlaySession(const std::string& program, const std::string& ini);

    // Sends and waits as the steps say, then closes the input. A text that never comes fails the
    // test; the rest of the script is then not sent.
    SessionResult Run(const std::vector<Step>& steps);

    // Standard output after the banner and "feature done=0", line by line.
    static std::vector<std::string> Lines(const SessionResult& result);

    std::vector<std::string> Log() const;

    ScratchDirectory scratch;
    SessionOptions options;
};

// Ended by itself with exit code 0, nothing on standard error, no hang.
void ExpectCleanEnd(const SessionResult& result);
// Sends "quit", waits for the end of the program and expects it clean; the run's result.
SessionResult QuitAndExpectCleanEnd(ProgramSession& session);

// The "move" lines of the output, without "move " (and the console's arrow).
std::vector<std::string> MovesSent(const std::vector<std::string>& lines);

// The first move of the variation of a thinking line (" 1 45 0 72 1. O-O" or " 1 -5 0 40 1. ... e5"),
// with the move number and whether Black moves, so that it can be matched to a position.
struct VariationStart {
    int moveNumber = 0;
    bool blackMoves = false;
    std::string san;
};

VariationStart FirstVariationMove(const std::string& line);

// The variation starts in this position: the right move number and side, a legal move.
::testing::AssertionResult StartsIn(const VariationStart& start, CPosition& position);

// A thinking line of protocol mode: a depth, then the score, time and nodes (" 3 25 1 804 1. e4").
bool IsThinkingLine(const std::string& line);

// The position after the engine's move (the setboard line it showed last) and the predicted reply
// in coordinates, from the console's "Predicted answer = " line.
struct Prediction {
    std::string fen;
    std::string reply;
};
Prediction ReadPrediction(const std::string& output);

// At the console: the engine, White in MiddleGame with a clock of 3 s and pondering as Marox.ini
// says, makes its move; what it predicts then (nothing, after a failure, when the move never came).
Prediction PlayFirstMove(ProgramSession& session);
// The reply to send after the prediction: the predicted one, or the first legal move that is not.
std::string ReplyTo(const Prediction& prediction, bool predicted);
