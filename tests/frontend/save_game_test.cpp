// save_game: the tag section, the numbered SAN in lines of about 75 characters, a game that began
// at a set-up position, and the files checked by pgn-extract.
#include <gtest/gtest.h>

#include <string>

#include "core/board/position_text.h"
#include "frontend/command_loop.h"
#include "frontend/game.h"
#include "frontend/position_commands.h"
#include "frontend/save_game.h"
#include "tests/support/fixtures.h"
#include "tests/support/game_fixture.h"
#include "tests/support/pgn_extract.h"
#include "tests/support/scratch.h"

namespace {

// "2024.03.07": four digits, a point, two digits, a point, two digits.
bool IsPgnDate(const std::string& value)
{
    if (value.size() != 10)
        return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const bool point = i == 4 || i == 7;
        if (point ? value[i] != '.' : (value[i] < '0' || value[i] > '9'))
            return false;
    }
    return true;
}

class SaveGameTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        game->mode = Force;
    }

    // Saves through the command table; returns what it printed.
    std::string Save(const std::string& fileName)
    {
        CommandOutcome outcome = CommandOutcome::NoRow;
        const std::string printed = Run("save_game " + fileName, &outcome);
        EXPECT_EQ(outcome, CommandOutcome::Done);
        return printed;
    }

    // The file written to game.pgn, its Date value (today's date, which the test cannot know in
    // advance) replaced by "DATE".
    std::string SavedFile()
    {
        EXPECT_EQ(Save(PgnPath()), "The PGN file has been created.\n");
        std::string text = ReadFileBytes(PgnPath());
        const std::string tag = "\n[Date \"";
        const std::size_t at = text.find(tag);
        if (at == std::string::npos || at + tag.size() + 12 > text.size()) {
            ADD_FAILURE() << "no Date tag in\n" << text;
            return text;
        }
        // year.month.day, then the tag's end
        const std::string value = text.substr(at + tag.size(), 10);
        EXPECT_TRUE(IsPgnDate(value)) << value;
        EXPECT_EQ(text.substr(at + tag.size() + 10, 3), "\"]\n");
        return text.replace(at + tag.size(), 10, "DATE");
    }

    std::string PgnPath() const { return scratch.Path("game.pgn"); }
};

std::string Tags(const char* white, const char* black, const char* timeControl)
{
    return std::string("[Event \"?\"]\n[Site \"?\"]\n[Date \"DATE\"]\n[Round \"?\"]\n[White \"") + white +
           "\"]\n[Black \"" + black + "\"]\n[Result \"*\"]\n[TimeControl \"" + timeControl + "\"]\n";
}

TEST_F(SaveGameTest, GoldenGameWithCheckCastlingAndPromotion)
{
    PlayMoves(game->position, "e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 e7e5 g1f3 f8c5 f1b5 c8d7 e1g1 e8g8 b7a8q");
    const std::string before = PositionToSetboard(game->position).Str();
    EXPECT_EQ(SavedFile(), Tags("NN", "Marox 9.32", "6000") +
                               "\n"
                               "1. e4 d5 2. exd5 c6 3. dxc6 Nf6 4. cxb7 e5 5. Nf3 Bc5 6. Bb5+ Bd7 7. O-O O-O\n"
                               "8. bxa8=Q *\n");
    EXPECT_TRUE(PgnExtractAcceptsOneGame(PgnPath(), scratch.Path("")));
    // The game itself is not touched.
    EXPECT_EQ(PositionToSetboard(game->position).Str(), before);
    EXPECT_EQ(game->position.ply, 15);
}

TEST_F(SaveGameTest, LinesBreakAfterSeventyFourCharacters)
{
    // Lines are written as soon as they pass 74 characters, after a number as well as after a move;
    // a Black move that opens a line has no number before it.
    const std::string shuffle = " g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8"
                                " g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8"
                                " g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8";
    const struct {
        std::string moves;
        std::string text;
    } cases[] = {
        {shuffle,
         "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 6. Ng1 Ng8 7. Nf3 Nf6\n"
         "8. Ng1 Ng8 9. Nf3 Nf6 10. Ng1 Ng8 11. Nf3 Nf6 12. Ng1 Ng8 13. Nf3 Nf6 14. Ng1\n"
         "Ng8 15. Nf3 Nf6 16. Ng1 Ng8 17. Nf3 Nf6 18. Ng1 Ng8 19. Nf3 Nf6 20. Ng1 Ng8\n"
         "21. Nf3 Nf6 22. Ng1 Ng8 23. Nf3 Nf6 24. Ng1 Ng8 *\n"},
        {"e2e4 e7e5" + shuffle,
         "1. e4 e5 2. Nf3 Nf6 3. Ng1 Ng8 4. Nf3 Nf6 5. Ng1 Ng8 6. Nf3 Nf6 7. Ng1 Ng8 8.\n"
         "Nf3 Nf6 9. Ng1 Ng8 10. Nf3 Nf6 11. Ng1 Ng8 12. Nf3 Nf6 13. Ng1 Ng8 14. Nf3 Nf6\n"
         "15. Ng1 Ng8 16. Nf3 Nf6 17. Ng1 Ng8 18. Nf3 Nf6 19. Ng1 Ng8 20. Nf3 Nf6 21.\n"
         "Ng1 Ng8 22. Nf3 Nf6 23. Ng1 Ng8 24. Nf3 Nf6 25. Ng1 Ng8 *\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.moves);
        NewGame(*game);
        PlayMoves(game->position, test.moves.c_str());
        EXPECT_EQ(SavedFile(), Tags("NN", "Marox 9.32", "6000") + "\n" + test.text);
        EXPECT_TRUE(PgnExtractAcceptsOneGame(PgnPath(), scratch.Path("")));
    }
}

TEST_F(SaveGameTest, TagsFollowTheEngineColourAndTheTimeControl)
{
    const struct {
        i32 base;
        i32 increment;
        u8 engineColor;
        std::string tags;
    } cases[] = {
        {6000, 0, 0, Tags("NN", "Marox 9.32", "6000")},
        {6000, 2, 0, Tags("NN", "Marox 9.32", "6000+2")},
        {300, 12, 1, Tags("Marox 9.32", "NN", "300+12")},
        {0, -5, 1, Tags("Marox 9.32", "NN", "0+-5")},
    };
    for (const auto& test : cases) {
        game->levelBase = test.base;
        game->levelIncrement = test.increment;
        game->engineColor = test.engineColor;
        // No moves: the tags, the empty line and the result marker.
        EXPECT_EQ(SavedFile(), test.tags + "\n*\n") << test.base << "+" << test.increment;
    }
    // The level command sets the base in minutes.
    EXPECT_EQ(RunCommand(*game, "level 40 5 0"), CommandOutcome::Done);
    EXPECT_EQ(SavedFile(), Tags("Marox 9.32", "NN", "300") + "\n*\n");
    EXPECT_TRUE(PgnExtractAcceptsOneGame(PgnPath(), scratch.Path("")));
}

TEST_F(SaveGameTest, GameFromASetUpPositionWithBlackToMove)
{
    ASSERT_TRUE(ReadFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", game->position).ok);
    game->engineColor = 1;
    RecordSetboardPosition(*game);
    PlayMoves(game->position, "e7e5 g1f3 b8c6 f1b5 g8f6 e1g1");
    EXPECT_EQ(SavedFile(), Tags("Marox 9.32", "NN", "6000") +
                               "[SetUp \"1\"]\n"
                               "[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\"]\n"
                               "\n"
                               "1... e5 2. Nf3 Nc6 3. Bb5 Nf6 4. O-O *\n");
    EXPECT_TRUE(PgnExtractAcceptsOneGame(PgnPath(), scratch.Path("")));

    // A position no game from the start reaches, Black to move, with checks; the line of exactly 74
    // characters before Kb2 is not written yet.
    ASSERT_TRUE(ReadFen("4k3/8/8/8/8/3q4/8/R3K3 b Q - 0 1", game->position).ok);
    RecordSetboardPosition(*game);
    PlayMoves(game->position, "d3d1 e1d1 e8d7 a1a7 d7c6 a7a6 c6b5 a6a1 b5c4 a1a2 c4b3 a2a1 b3b2 a1a2 b2b3");
    EXPECT_EQ(SavedFile(), Tags("Marox 9.32", "NN", "6000") +
                               "[SetUp \"1\"]\n"
                               "[FEN \"4k3/8/8/8/8/3q4/8/R3K3 b Q - 0 1\"]\n"
                               "\n"
                               "1... Qd1+ 2. Kxd1 Kd7 3. Ra7+ Kc6 4. Ra6+ Kb5 5. Ra1 Kc4 6. Ra2 Kb3 7. Ra1 Kb2\n"
                               "8. Ra2+ Kb3 *\n");
    EXPECT_TRUE(PgnExtractAcceptsOneGame(PgnPath(), scratch.Path("")));

    // "new" puts the game back at the initial position: no set-up tags any more.
    NewGame(*game);
    EXPECT_EQ(game->setboardPosition, nullptr);
    EXPECT_EQ(SavedFile(), Tags("NN", "Marox 9.32", "6000") + "\n*\n");
}

TEST_F(SaveGameTest, MovesThatDoNotReplayWriteNoFile)
{
    // "white" hands White the move again: the history then holds two White moves in a row.
    PlayMoves(game->position, "e2e4");
    ASSERT_EQ(RunCommand(*game, "white"), CommandOutcome::Done);
    PlayMoves(game->position, "d2d4");
    EXPECT_EQ(Save(PgnPath()), "Wrong move: d2d4\n");
    EXPECT_FALSE(PathExists(PgnPath()));
}

TEST_F(SaveGameTest, FileThatCannotBeCreated)
{
    const std::string path = scratch.Path("no-such-directory/game.pgn");
    EXPECT_EQ(Save(path), "Error while creating the file " + path + ".\n");
    // A file that opens but takes no bytes: not reported as created.
    if (PathExists("/dev/full")) {
        EXPECT_EQ(Save("/dev/full"), "Error while creating the file /dev/full.\n");
    }
    // "save_game " with one blank names the empty file.
    EXPECT_EQ(Save(""), "Error while creating the file .\n");
}

TEST_F(SaveGameTest, PgnExtractRefusesAMoveThatCannotBeMade)
{
    // The check itself must be able to fail.
    WriteFileBytes(PgnPath(), "[Event \"?\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb6 *\n");
    EXPECT_FALSE(PgnExtractAcceptsOneGame(PgnPath(), scratch.Path("")));
    // And a game without its result is no game to it.
    WriteFileBytes(PgnPath(), "[Event \"?\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5\n");
    EXPECT_FALSE(PgnExtractAcceptsOneGame(PgnPath(), scratch.Path("")));
}

}  // namespace
