// The "annotate" command: the three passes that reduce PGN to move tokens, the blocks written for
// scripted search results, the refusals of the replay, the temporary files, and one run of the
// program whose output file is checked block by block against the game.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/board/legal_move.h"
#include "core/board/makemove.h"
#include "core/board/position_text.h"
#include "core/board/verify.h"
#include "core/engine/root_moves.h"
#include "frontend/annotation.h"
#include "frontend/annotation_passes.h"
#include "frontend/command_loop.h"
#include "frontend/game.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/pgn_extract.h"
#include "tests/support/scratch.h"
#include "tests/support/session.h"

namespace {

struct PassCase {
    const char* name;
    const char* input;
    const char* output;
};

TEST(AnnotationPasses, PassOneSplitsMoveNumbersFromMoves)
{
    const PassCase cases[] = {
        {"numbers", "1.e4 e5 2.Nf3", "1. e4 e5 2. Nf3"},
        {"black's number, CRLF kept", "12...Nf6\r\n", "12. . . Nf6\r\n"},
        {"every point", "[Event \"a.b\"]", "[Event \"a. b\"]"},
    };
    for (const PassCase& c : cases)
        EXPECT_EQ(AnnotatePass1Text(c.input).Str(), c.output) << c.name;
}

TEST(AnnotationPasses, PassTwoKeepsTheMainLineMovetext)
{
    const PassCase cases[] = {
        {"comment, variation, glyph and result", "1. e4 e5 2. Nf3 {a comment} (2. f4 exf4) Nc6 $1 *",
         "1. e4 e5 2. Nf3 Nc6\n"},
        {"tags whose quoted values hold brackets, CRLF",
         "[Event \"Rapid (2\"]\r\n[Site \"a ]{ b\"]\r\n[Annotator \"say \\\"(\\\" \\\\\"]\r\n\r\n1. e4 e5\r\n",
         "1. e4 e5\n"},
        {"brackets inside comments", "1. e4 {:( bad} e5 {[sic} 2. Nf3 {a {nested} (comment} Nc6",
         "1. e4 e5 2. Nf3 Nc6\n"},
        {"nested variations, glyphs in a row", "1. e4 (1. d4 (1. c4 e5) d5) $1$2 e5 $14 2. Qh5 Nc6",
         "1. e4 e5 2. Qh5 Nc6\n"},
        {"check and mate signs go, other marks stay", "3. Bc4+ Nf6 4. Qxf7# Qh5!? 1-0",
         "3. Bc4 Nf6 4. Qxf7 Qh5!? 1-0\n"},
        {"closing brackets never go below zero", "1. e4 ) ] } e5 (2. d4) Nf3", "1. e4 e5 Nf3\n"},
        {"white space collapsed", "  1.  e4 \n\n  e5 \t\n", "1. e4 e5\n"},
        {"a quote outside a tag is kept", "e4 \"x", "e4 \"x\n"},
        {"lines cut at a blank after 60 characters",
         "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7",
         "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 \n7. Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7\n"},
        {"nothing left", "[Event \"?\"]\n{only a comment}\n", ""},
    };
    for (const PassCase& c : cases)
        EXPECT_EQ(AnnotatePass2Text(c.input).Str(), c.output) << c.name;
}

TEST(AnnotationPasses, PassThreeMakesOneLineOfMovesPerGame)
{
    const PassCase cases[] = {
        {"numbers and result dropped", "1. e4 e5 2. Nf3 Nc6 1-0\n", "e4 e5 Nf3 Nc6\n"},
        {"tokens run on across lines", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. O-O \nNf6 5. Re1\n",
         "e4 e5 Nf3 Nc6 Bb5 a6 O-O Nf6 Re1\n"},
        {"every 1. starts a game", "1. e4 e5 1-0 1. d4 d5 2. c4\n", "e4 e5\nd4 d5 c4\n"},
        {"black's first number after a comment", "1. e4 1. . . e5 2. Nf3\n", "e4 e5 Nf3\n"},
        {"the same written apart", "1. e4 1. . . . e5\n", "e4 e5\n"},
        {"castling with zeros is no move", "1. e4 e5 2. 0-0 O-O-O\n", "e4 e5 O-O-O\n"},
        {"no number at all", "e4 e5\n", "e4 e5\n"},
        {"no move", "1. 1-0\n", ""},
    };
    for (const PassCase& c : cases)
        EXPECT_EQ(AnnotatePass3Text(c.input).Str(), c.output) << c.name;
}

TEST(AnnotationPasses, ReadTokenSkipsLineEndsAndStopsAtBlanks)
{
    std::istringstream input("ab\r\ncd ef\n\ng  h");
    CString token;
    std::vector<std::string> tokens;
    for (int i = 0; i < 5; ++i)
        tokens.push_back(ReadToken(token, input).Str());
    EXPECT_EQ(tokens, (std::vector<std::string>{"abcd", "efg", "", "h", ""}));
}

TEST(AnnotationPasses, TheThreePassesReduceMovetextToItsMoves)
{
    const CString movetext = "1.e4 e5 2.Nf3 {a comment} (2.f4 exf4) Nc6 $1 *";
    EXPECT_EQ(AnnotatePass3Text(AnnotatePass2Text(AnnotatePass1Text(movetext))).Str(), "e4 e5 Nf3 Nc6\n");
}

// Random text of PGN's characters: pass 2 leaves no bracket, glyph or sign and separates tokens by
// single blanks; pass 3 leaves only tokens that begin with a letter.
TEST(AnnotationPasses, RandomTextKeepsTheFormsOfEachPass)
{
    const std::string alphabet = "1.e4Nf3xO-+#$!?*()[]{}\"\\ \r\n\t";
    std::mt19937 random(2107);
    for (int run = 0; run < 300; ++run) {
        std::string text;
        const std::size_t length = random() % 400;
        for (std::size_t i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        const std::string two = AnnotatePass2Text(text.c_str()).Str();
        ASSERT_EQ(two.find_first_of("()[]{}$+#*\r"), std::string::npos) << text;
        for (const std::string& line : TextLines(two)) {
            ASSERT_FALSE(line.empty()) << text;
            ASSERT_NE(line.front(), ' ') << text;
            ASSERT_EQ(line.find("  "), std::string::npos) << text;
            ASSERT_TRUE(line.back() != ' ' || line.size() >= static_cast<std::size_t>(PassLineLength)) << text;
        }
        const std::string three = AnnotatePass3Text(AnnotatePass1Text(two.c_str())).Str();
        for (const std::string& line : TextLines(three)) {
            std::istringstream tokens(line);
            for (std::string token; std::getline(tokens, token, ' ');)
                ASSERT_TRUE(std::isalpha(static_cast<unsigned char>(token[0]))) << text;
        }
    }
}

// A whole PGN file with CRLF line ends through the three passes, on files.
TEST(AnnotationPasses, FilesFromPgnToOneLine)
{
    ScratchDirectory scratch;
    const std::string pgn =
        "[Event \"Club (final)\"]\r\n[White \"A [B]\"]\r\n[Result \"1-0\"]\r\n\r\n"
        "1.e4 e5 2.Nf3 {the usual} Nc6 3.Bc4 Nd4 $6 (3...Bc5 4.c3) 4.Nxe5 Qg5 5.Nxf7?? Qxg2 6.Rf1\r\n"
        "Qxe4+ 7.Be2 Nf3# 0-1\r\n";
    WriteFileBytes(scratch.Path("in.pgn"), pgn);
    AnnotatePass1(scratch.Path("in.pgn").c_str(), scratch.Path("one.txt").c_str());
    AnnotatePass2(scratch.Path("one.txt").c_str(), scratch.Path("two.txt").c_str());
    AnnotatePass3(scratch.Path("two.txt").c_str(), scratch.Path("three.txt").c_str());
    EXPECT_EQ(ReadFileBytes(scratch.Path("one.txt")), AnnotatePass1Text(pgn).Str());
    EXPECT_EQ(ReadFileBytes(scratch.Path("two.txt")),
              "1. e4 e5 2. Nf3 Nc6 3. Bc4 Nd4 4. Nxe5 Qg5 5. Nxf7?? Qxg2 6. \nRf1 Qxe4 7. Be2 Nf3 0-1\n");
    EXPECT_EQ(ReadFileBytes(scratch.Path("three.txt")),
              "e4 e5 Nf3 Nc6 Bc4 Nd4 Nxe5 Qg5 Nxf7?? Qxg2 Rf1 Qxe4 Be2 Nf3\n");

    // An input that cannot be read (missing, a directory) leaves an empty output, not the text of an
    // earlier run, and says so; an output that cannot be created is told apart.
    for (const std::string& input : {scratch.Path("missing.pgn"), scratch.Path("")}) {
        WriteFileBytes(scratch.Path("one.txt"), "earlier");
        EXPECT_EQ(AnnotatePass1(input.c_str(), scratch.Path("one.txt").c_str()), PassOutcome::CannotRead) << input;
        EXPECT_TRUE(PathExists(scratch.Path("one.txt")));
        EXPECT_EQ(ReadFileBytes(scratch.Path("one.txt")), "");
    }
    EXPECT_EQ(AnnotatePass2(scratch.Path("in.pgn").c_str(), scratch.Path("none/two.txt").c_str()),
              PassOutcome::CannotWrite);
    EXPECT_EQ(AnnotatePass3(scratch.Path("two.txt").c_str(), scratch.Path("three.txt").c_str()), PassOutcome::Done);
}

// A game of legal moves of any length: both sides' knights out and back, "Nf3 Nf6 Ng1 Ng8 Nf3 ...".
std::string KnightsToAndFro(int plies)
{
    static const char* const cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    std::string line;
    for (int i = 0; i < plies; ++i)
        line += std::string(i > 0 ? " " : "") + cycle[i % 4];
    return line;
}

// A search result given by the test for the position at a ply: the move in coordinates and the
// score from the side to move.
struct ScriptedResult {
    const char* move;
    i32 score;
};

class AnnotationTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        game = std::make_unique<CGame>();
        game->xboardMode = 0;
        game->post = 0;
    }

    void TearDown() override
    {
        game.reset();
        EngineFixture::TearDown();
    }

    // Annotates the line with the script's results; returns what was printed. Every ply searched
    // is recorded; where the script has no result the first root move is taken with score 0.
    std::string AnnotateScripted(const std::string& line, i32 threshold, const std::map<i32, ScriptedResult>& script)
    {
        searchedPlies.clear();
        const AnnotationSearch search = [&](CEngine& engine) -> CMove {
            const i32 ply = engine.position->ply;
            searchedPlies.push_back(ply);
            const auto found = script.find(ply);
            if (found == script.end())
                return engine.rootMoves[0];
            engine.prevScore = found->second.score;
            const CMove move = LegalMove(*engine.position, found->second.move);
            EXPECT_NE(move, 0u) << found->second.move;
            return move;
        };
        return CaptureOutput([&] { AnnotateGameLine(*game, line.c_str(), OutPath().c_str(), threshold, search); });
    }

    std::string OutPath() const { return scratch.Path("annotated.txt"); }

    // The board and setboard text of the initial position after the moves, as a block begins.
    static std::string BoardAfter(const char* moves)
    {
        auto p = std::make_unique<CPosition>();
        SetInitialPosition(*p);
        PlayMoves(*p, moves);
        return (ShowBoard(*p) + PositionToSetboard(*p)).Str() + "\n";
    }

    std::unique_ptr<CGame> game;
    std::vector<i32> searchedPlies;
};

// 1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 against a script: before 1. e4 the engine prefers d4 (10) and the
// search after it scores 20 for White (a gain of 10); it predicts 1... e5 and 2. Nf3, both played
// (no search after them); before 2... Nc6 it prefers Nf6 (10), and after Nc6 White scores 140 (a
// loss of 150); it predicts 3. Bb5, played; before 3... a6 it prefers Nf6 (-10), and after a6 White
// scores 230 (a loss of 220).
const std::map<i32, ScriptedResult> RuyLopezScript = {
    {0, {"d2d4", 10}}, {1, {"e7e5", -20}}, {2, {"g1f3", 15}}, {3, {"g8f6", 10}},
    {4, {"f1b5", 140}}, {5, {"g8f6", -10}}, {6, {"b5a4", 230}},
};

TEST_F(AnnotationTest, BlocksFollowTheThresholdAndTheMarksFollowTheLoss)
{
    const std::string gain = BoardAfter("") + "Best move: 1. d4 (10)\nPlayed move: 1. e4 (20) (1. ... e5)\n";
    const std::string dubious = BoardAfter("e2e4 e7e5 g1f3") +
                                "Best move: 2. ... Nf6 (10)\nPlayed move: 2. ... Nc6? (-140) (3. Bb5)\n";
    const std::string bad = BoardAfter("e2e4 e7e5 g1f3 b8c6 f1b5") +
                            "Best move: 3. ... Nf6 (-10)\nPlayed move: 3. ... a6?? (-230) (4. Ba4)\n";
    const struct {
        i32 threshold;
        std::string blocks;
    } cases[] = {
        {-50, gain + dubious + bad},
        {0, dubious + bad},  // a move better than the engine's choice is no loss
        {150, dubious + bad},  // a loss equal to the threshold counts
        {151, bad},
        {221, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        EXPECT_EQ(AnnotateScripted("e4 e5 Nf3 Nc6 Bb5 a6", c.threshold, RuyLopezScript), "Annotate finished.\n");
        EXPECT_EQ(ReadFileBytes(OutPath()), c.blocks);
        // Seven searches for six plies: each position once, the one after the last move included.
        EXPECT_EQ(searchedPlies, (std::vector<i32>{0, 1, 2, 3, 4, 5, 6}));
        auto expected = std::make_unique<CPosition>();
        SetInitialPosition(*expected);
        PlayMoves(*expected, "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");
        std::string why;
        EXPECT_TRUE(SamePosition(*expected, game->position, &why)) << why;
    }
    EXPECT_EQ(LoggedLines().back(), "O: Annotate finished.");
}

// The last move mates: the position after it is not searched and gets no block, however low the
// threshold.
TEST_F(AnnotationTest, NoSearchAfterMate)
{
    const std::map<i32, ScriptedResult> script = {
        {0, {"e2e4", 30}}, {1, {"e7e5", 100}}, {2, {"d2d4", 40}}, {3, {"b8c6", 200}}};
    EXPECT_EQ(AnnotateScripted("f3 e5 g4 Qh4", -30000, script), "Annotate finished.\n");
    EXPECT_EQ(searchedPlies, (std::vector<i32>{0, 1, 2, 3}));
    const std::string blocks = ReadFileBytes(OutPath());
    EXPECT_NE(blocks.find("Played move: 1. f3? (-100) (1. ... e5)\n"), std::string::npos) << blocks;
    EXPECT_NE(blocks.find("Played move: 2. g4?? (-200) (2. ... Nc6)\n"), std::string::npos) << blocks;
    EXPECT_EQ(blocks.find("Qh4"), std::string::npos) << blocks;
    EXPECT_EQ(game->position.ply, 4);
    EXPECT_EQ(BuildRootMoves(game->engine), RootCheckmate);
}

// An output file that cannot be created is named before any search, and nothing is searched: the
// work would be lost.
TEST_F(AnnotationTest, OutputFileThatCannotBeCreatedStopsBeforeAnySearch)
{
    std::filesystem::create_directories(scratch.Path("a-directory"));
    for (const std::string& unwritable :
         {scratch.Path("no-such-directory/annotated.txt"), scratch.Path("a-directory")}) {
        SCOPED_TRACE(unwritable);
        searchedPlies.clear();
        const std::string printed = CaptureOutput([&] {
            AnnotateGameLine(*game, "f3 e5 g4 Qh4", unwritable.c_str(), -30000, [&](CEngine& engine) {
                searchedPlies.push_back(engine.position->ply);
                return engine.rootMoves[0];
            });
        });
        EXPECT_EQ(printed, "Cannot create the output file: " + unwritable + "\n");
        EXPECT_TRUE(searchedPlies.empty());
        EXPECT_FALSE(PathExists(scratch.Path("no-such-directory")));
    }
    EXPECT_EQ(LoggedLines().back(), "O: Cannot create the output file: " + scratch.Path("a-directory"));
}

// An output file that takes no byte (a full disk) is told instead of "Annotate finished.". A few
// blocks are lost only at the close; once a write fails on the way, the searches stop, since the
// blocks of the rest would be lost too.
TEST_F(AnnotationTest, OutputFileThatCannotBeWrittenIsTold)
{
    if (!PathExists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const std::string knights = KnightsToAndFro(100);
    const struct {
        const char* name;
        std::string line;
        std::size_t plies;
        bool allSearched;
    } cases[] = {
        {"two blocks, lost at the close", "e4 e5", 2, true},
        {"a hundred blocks, lost on the way", knights, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        searchedPlies.clear();
        const std::string printed = CaptureOutput([&] {
            AnnotateGameLine(*game, c.line.c_str(), "/dev/full", -30000, [&](CEngine& engine) {
                // Never the game's move, so that every ply gets a block.
                searchedPlies.push_back(engine.position->ply);
                engine.prevScore = 0;
                return LegalMove(*engine.position, engine.position->whiteToMove ? "a2a3" : "a7a6");
            });
        });
        EXPECT_EQ(printed, "Cannot write the output file: /dev/full\n");
        if (c.allSearched) {
            EXPECT_EQ(searchedPlies.size(), c.plies + 1);
        } else {
            EXPECT_GT(searchedPlies.size(), 1u);
            EXPECT_LT(searchedPlies.size(), c.plies);
        }
    }
    EXPECT_EQ(LoggedLines().back(), "O: Cannot write the output file: /dev/full");
}

// Tokens that are no legal move stop the annotation before any search or output file; the position
// stays where the replay stopped.
TEST_F(AnnotationTest, WrongMovesStopBeforeAnySearch)
{
    const struct {
        const char* name;
        std::string line;
        std::string printed;
        i32 plyReached;
    } cases[] = {
        {"an annotation mark", "e4! e5", "Wrong move: e4!\n", 0},
        {"a check sign", "e4 f5 Qh5+", "Wrong move: Qh5+\n", 2},
        {"not a move", "e4 e5 Zz9", "Wrong move: Zz9\n", 2},
        // After 2. Bb5+ the knight's move leaves Black's king in check: generated, but not legal.
        {"a move that leaves the king in check", "e4 d6 Bb5 Nf6", "Wrong move: Nf6\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(OutPath().c_str());
        EXPECT_EQ(AnnotateScripted(c.line, 0, {}), c.printed);
        EXPECT_TRUE(searchedPlies.empty());
        EXPECT_FALSE(PathExists(OutPath()));
        EXPECT_EQ(game->position.ply, c.plyReached);
    }
}

// The history holds MaxGamePly plies: a game of that length is annotated, a longer one is told as
// too long (its moves are legal) before anything is replayed, searched or written.
TEST_F(AnnotationTest, AGameLongerThanTheHistoryIsToldAsSuch)
{
    const std::string fitting = KnightsToAndFro(MaxGamePly);
    const std::string tooLong = KnightsToAndFro(MaxGamePly + 1);

    PlayMoves(game->position, "e2e4");
    EXPECT_EQ(AnnotateScripted(tooLong, 30000, {}),
              "The game is longer than " + std::to_string(MaxGamePly) + " plies: nothing was annotated.\n");
    EXPECT_TRUE(searchedPlies.empty());
    EXPECT_FALSE(PathExists(OutPath()));
    EXPECT_EQ(game->position.ply, 1);

    EXPECT_EQ(AnnotateScripted(fitting, 30000, {}), "Annotate finished.\n");
    EXPECT_FALSE(searchedPlies.empty());
    EXPECT_EQ(game->position.ply, MaxGamePly);
}

// The command itself: the passes' files in a directory of the run's own inside TEMP, else TMPDIR,
// gone when the run ends, however it ends; the refusal of an input that does not hold exactly one
// game, which leaves the position alone.
TEST_F(AnnotationTest, CommandUsesAPrivateTemporaryDirectoryAndNeedsExactlyOneGame)
{
    const std::string temp = scratch.Path("temp");
    std::filesystem::create_directories(temp);
    const ScopedEnvironment setTemp("TEMP", temp.c_str());

    const std::string oneGame = "[Event \"Fool's (mate\"]\n\n1.f3 e5 2.g4 Qh4# 0-1\n";
    WriteFileBytes(scratch.Path("one.pgn"), oneGame);
    WriteFileBytes(scratch.Path("two.pgn"), oneGame + "\n" + oneGame);
    WriteFileBytes(scratch.Path("none.pgn"), "[Event \"?\"]\n{no moves}\n");
    WriteFileBytes(scratch.Path("wrong.pgn"), "1. e4 e5 2. Ke3 *\n");
    EXPECT_TRUE(PgnExtractAcceptsOneGame(scratch.Path("one.pgn"), scratch.Path("")));

    PlayMoves(game->position, "d2d4");
    const struct {
        const char* input;
        const char* printed;
        i32 plyAfter;
    } refusals[] = {
        {"two.pgn", "The input file should have exactly one line.\n", 1},
        {"none.pgn", "The input file should have exactly one line.\n", 1},
        {"missing.pgn", "Cannot read the PGN file: @\n", 1},
        {"", "Cannot read the PGN file: @\n", 1},  // the scratch directory itself
        {"wrong.pgn", "Wrong move: Ke3\n", 2},
    };
    // The command itself is carried out, and tells what stopped it: only a move or a position is
    // refused as a line.
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.input);
        const std::string command = "annotate " + scratch.Path(c.input) + " " + OutPath() + " 20 0";
        std::string printed = c.printed;
        if (printed.find('@') != std::string::npos)
            printed.replace(printed.find('@'), 1, scratch.Path(c.input));
        EXPECT_EQ(CaptureOutput([&] { EXPECT_EQ(RunCommand(*game, command.c_str()), CommandOutcome::Done); }), printed);
        EXPECT_EQ(game->position.ply, c.plyAfter);
        EXPECT_FALSE(PathExists(OutPath()));
        EXPECT_TRUE(std::filesystem::is_empty(temp));
    }

    // A clock that moves on one millisecond per reading keeps the real searches short.
    SetClock(1000, 1);
    const std::string command = "annotate " + scratch.Path("one.pgn") + " " + OutPath() + " 20 -30000";
    const std::string printed = CaptureOutput([&] { EXPECT_EQ(RunCommand(*game, command.c_str()), CommandOutcome::Done); });
    EXPECT_NE(printed.find("Annotate finished.\n"), std::string::npos) << printed;
    EXPECT_TRUE(std::filesystem::is_empty(temp));
    EXPECT_EQ(game->position.ply, 4);
    EXPECT_EQ(BuildRootMoves(game->engine), RootCheckmate);
    EXPECT_FALSE(game->setboardPosition);

    // Where no directory can be made, nothing is done, and the line says where: in TEMP, and in
    // TMPDIR when TEMP is empty.
    const struct {
        const char* temp;
        const char* tmpdir;
        const char* named;
    } unwritable[] = {
        {"no-temp", "tmpdir", "no-temp/"},
        {"", "no-tmpdir", "no-tmpdir/"},
    };
    std::filesystem::create_directories(scratch.Path("tmpdir"));
    for (const auto& c : unwritable) {
        const ScopedEnvironment nextTemp("TEMP", *c.temp ? scratch.Path(c.temp).c_str() : "");
        const ScopedEnvironment nextTmpdir("TMPDIR", scratch.Path(c.tmpdir).c_str());
        std::remove(OutPath().c_str());
        EXPECT_EQ(CaptureOutput([&] { EXPECT_EQ(RunCommand(*game, command.c_str()), CommandOutcome::Done); }),
                  "Cannot write the temporary files in " + scratch.Path(c.named) + "\n");
        EXPECT_FALSE(PathExists(OutPath()));
        EXPECT_EQ(game->position.ply, 4);
        EXPECT_TRUE(std::filesystem::is_empty(scratch.Path("tmpdir")));
    }
}

// One block of the output file, read back.
struct Block {
    std::string setboard;
    std::string bestText;
    i32 bestScore = 0;
    std::string moveNumber;  // "12." or "12. ..."
    std::string token;
    std::string marks;
    i32 playedScore = 0;
    std::string replyText;
};

// Reads "<prefix><text> (<score>)" from the end; nullopt when the line has another form.
std::optional<std::pair<std::string, i32>> TextAndScore(const std::string& line, const std::string& prefix)
{
    if (line.rfind(prefix, 0) != 0 || line.empty() || line.back() != ')')
        return std::nullopt;
    const std::size_t open = line.rfind(" (");
    if (open == std::string::npos || open < prefix.size())
        return std::nullopt;
    const std::string number = line.substr(open + 2, line.size() - open - 3);
    if (number.empty() || number.find_first_not_of("-0123456789") != std::string::npos)
        return std::nullopt;
    return std::make_pair(line.substr(prefix.size(), open - prefix.size()), std::stoi(number));
}

// The file as blocks of 20 lines: 17 board lines, the setboard line, "Best move: " and
// "Played move: "; the test fails at any other form.
std::vector<Block> ReadBlocks(const std::string& text)
{
    std::vector<Block> blocks;
    const std::vector<std::string> lines = TextLines(text);
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    EXPECT_EQ(lines.size() % 20, 0u) << text;
    for (std::size_t at = 0; at + 20 <= lines.size(); at += 20) {
        for (std::size_t row = 0; row < 17; ++row) {
            const std::string& line = lines[at + row];
            EXPECT_EQ(line.size(), 33u) << line;
            EXPECT_EQ(line[0], row % 2 == 0 ? '+' : '|') << line;
        }
        Block block;
        block.setboard = lines[at + 17];
        EXPECT_EQ(block.setboard.rfind("setboard ", 0), 0u) << block.setboard;
        const auto best = TextAndScore(lines[at + 18], "Best move: ");
        // "Played move: 12. ... Nf6?? (-215) (13. Qh5 Nf6)": the reply's line in the last brackets.
        const std::string& playedLine = lines[at + 19];
        const std::size_t replyOpen = playedLine.rfind(") (");
        EXPECT_TRUE(best.has_value()) << lines[at + 18];
        EXPECT_NE(replyOpen, std::string::npos) << playedLine;
        if (!best || replyOpen == std::string::npos || playedLine.back() != ')') {
            ADD_FAILURE() << playedLine;
            break;
        }
        block.bestText = best->first;
        block.bestScore = best->second;
        block.replyText = playedLine.substr(replyOpen + 3, playedLine.size() - replyOpen - 4);
        const auto played = TextAndScore(playedLine.substr(0, replyOpen + 1), "Played move: ");
        EXPECT_TRUE(played.has_value()) << playedLine;
        if (!played)
            break;
        block.playedScore = played->second;
        std::string moveText = played->first;
        const std::size_t lastBlank = moveText.rfind(' ');
        block.moveNumber = moveText.substr(0, lastBlank);
        block.token = moveText.substr(lastBlank + 1);
        while (!block.token.empty() && block.token.back() == '?') {
            block.marks += '?';
            block.token.pop_back();
        }
        blocks.push_back(block);
    }
    return blocks;
}

// The Blackburne Shilling trap: checks, a mate, two blunders by White. Written as people write PGN.
const char* const TrapGame =
    "[Event \"Rapid (2\"]\n[Site \"{Club}\"]\n[White \"A\"]\n[Black \"B\"]\n\n"
    "1.e4 e5 2.Nf3 {the usual} Nc6 3.Bc4 Nd4 $6 (3...Bc5 4.c3) 4.Nxe5 Qg5 5.Nxf7 Qxg2 6.Rf1 Qxe4+\n"
    "7.Be2 Nf3# 0-1\n";
const char* const TrapMoves = "e2e4 e7e5 g1f3 b8c6 f1c4 c6d4 f3e5 d8g5 e5f7 g5g2 h1f1 g2e4 c4e2 d4f3";

// The real program annotates the trap with a few milliseconds per move and threshold 0, TEMP unset
// as it mostly is: its temporary files go to TMPDIR, not over the user's files of the same names in
// the working directory, and are gone afterwards. Every block must describe a move of the game at
// its place, and its marks must agree with its scores.
TEST(AnnotationProgram, AnnotatesAGameIntoConsistentBlocks)
{
    ScratchDirectory scratch;
    const std::string directory = scratch.Path("");
    WriteFileBytes(scratch.Path("trap.pgn"), TrapGame);
    EXPECT_TRUE(PgnExtractAcceptsOneGame(scratch.Path("trap.pgn"), directory));
    WriteFileBytes(scratch.Path("Marox.ini"),
                   "log_file=marox.log\nmax_transp_size=1\nmax_pawns_size=1\nuse_hints=off\n");

    for (const char* name : AnnotationPassFiles)
        WriteFileBytes(scratch.Path(name), "the user's own file");
    std::filesystem::create_directories(scratch.Path("tmp"));
    const ScopedEnvironment noTemp("TEMP", nullptr);
    const ScopedEnvironment tmpdir("TMPDIR", scratch.Path("tmp").c_str());
    SessionOptions options;
    options.program = MAROX_PROGRAM_PATH;
    options.workDirectory = directory;
    // "quit" ends every search at once: it comes once the annotation has had ample time.
    options.linesPerPause = 1;
    options.pauseMilliseconds = 1500;
    const SessionResult result = RunSession({"annotate trap.pgn trap.txt 5 0", "quit"}, options);

    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_NE(result.output.find("\nAnnotate finished.\n"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("Wrong move"), std::string::npos);
    for (const char* name : AnnotationPassFiles)
        EXPECT_EQ(ReadFileBytes(scratch.Path(name)), "the user's own file") << name;
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Path("tmp")));

    // The positions of the game, to place each block.
    std::vector<std::string> setboards;
    std::vector<std::string> tokens;
    {
        EnsureTables();
        auto p = std::make_unique<CPosition>();
        SetInitialPosition(*p);
        std::istringstream moves(TrapMoves);
        std::string move;
        while (moves >> move) {
            setboards.push_back(PositionToSetboard(*p).Str());
            const CMove m = LegalMove(*p, move.c_str());
            ASSERT_NE(m, 0u) << move;
            MakeMove(*p, m);
        }
        std::istringstream words("e4 e5 Nf3 Nc6 Bc4 Nd4 Nxe5 Qg5 Nxf7 Qxg2 Rf1 Qxe4 Be2 Nf3");
        for (std::string word; words >> word;)
            tokens.push_back(word);
    }

    const std::vector<Block> blocks = ReadBlocks(ReadFileBytes(scratch.Path("trap.txt")));
    // Some move of a trap line differs from the engine's choice and loses: at least one block.
    EXPECT_FALSE(blocks.empty());
    std::size_t previousPly = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Block& block = blocks[b];
        SCOPED_TRACE(block.token + " at " + block.setboard);
        std::size_t ply = 0;
        while (ply < setboards.size() && setboards[ply] != block.setboard)
            ++ply;
        ASSERT_LT(ply, setboards.size());
        EXPECT_TRUE(b == 0 || ply > previousPly);
        previousPly = ply;
        EXPECT_LT(ply, setboards.size() - 1) << "the mating move gets no block";
        EXPECT_EQ(block.token, tokens[ply]);
        const std::string number = std::to_string(ply / 2 + 1) + ".";
        EXPECT_EQ(block.moveNumber, ply % 2 == 0 ? number : number + " ...");
        // The engine's line starts at the move's place with another move than the game's; the
        // reply's line starts at the next ply.
        const std::string prefix = ply % 2 == 0 ? number + " " : number + " ... ";
        ASSERT_EQ(block.bestText.rfind(prefix, 0), 0u) << block.bestText;
        std::string engineMove = block.bestText.substr(prefix.size());
        engineMove = engineMove.substr(0, engineMove.find(' '));
        if (!engineMove.empty() && engineMove.back() == '+')
            engineMove.pop_back();
        EXPECT_NE(engineMove, tokens[ply]);
        const std::string next = std::to_string((ply + 1) / 2 + 1) + ".";
        EXPECT_EQ(block.replyText.rfind(ply % 2 == 1 ? next + " " : next + " ... ", 0), 0u) << block.replyText;
        const i32 loss = block.bestScore - block.playedScore;
        EXPECT_GE(loss, 0);
        EXPECT_EQ(block.marks, loss >= 200 ? "??" : loss >= 100 ? "?" : "") << loss;
    }
}

}  // namespace
