/*
 * Tests the FEN reader: refused texts must fail with a reason and leave the position as it was,
 * accepted ones must drop castling and en-passant rights that cannot hold. A last test runs the
 * perft tool at MAROX_PERFT_PATH through a shell and checks its first output line, its exit status
 * and its one-line refusals.
 */
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/board/fen.h"
#include "core/board/verify.h"
#include "tests/support/fixtures.h"

namespace {

TEST(Fen, RefusesUnsoundPositions)
{
    // The rows without a note are: an extra letter on the first rank, a black pawn on the first
    // rank, a bad castling letter, an en-passant field with only a file, with a file past h, with
    // a rank past 8, a missing en-passant field, and an empty text.
    const char* refused[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -",             // 7 ranks
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq -",  // 9 ranks
        "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",     // 7 squares
        "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",   // 9 squares
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq -",    // unknown letter
        "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -",      // no black king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w KQkq -",    // two white kings
        "4k3/8/8/8/8/8/PPPPPPPP/QQQQKQQQ w - -",                   // more promoted than missing pawns
        "4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNRP w - -",
        "4k3/pppppppp/p7/8/8/8/8/4K3 w - -",                       // nine pawns
        "P3k3/8/8/8/8/8/8/4K3 w - -",                              // pawn on the last rank
        "4k3/8/8/8/8/8/8/p3K3 w - -",
        "4k3/8/8/8/8/8/8/4R1K1 w - -",                             // side not to move in check
        "4k3/8/8/8/8/8/8/4K3 w KX -",
        "4k3/8/8/8/8/8/8/4K3 w - e",
        "4k3/8/8/8/8/8/8/4K3 w - i6",
        "4k3/8/8/8/8/8/8/4K3 w - e9",
        "4k3/8/8/8/8/8/8/4K3 w -",
        "",
    };
    for (const char* fen : refused) {
        // Each text gets a fresh initial position, so the key compared afterwards is always that
        // of the start.
        EnsureTables();
        auto p = std::make_unique<CPosition>();
        SetInitialPosition(*p);
        // The hash key is kept as a summary of the position, to be compared after the refused
        // read.
        const u64 key = p->hashKey;
        const FenResult result = ReadFen(fen, *p);
        EXPECT_FALSE(result.ok) << fen;
        // A refusal must also say why: the reason text may not be empty.
        EXPECT_FALSE(result.reason.empty()) << fen;
        EXPECT_EQ(p->hashKey, key) << "a refused text changed the position: " << fen;
    }
}

TEST(Fen, DropsRightsAndEnPassantThatCannotBe)
{
    // flags is the whole flags word expected once the reader has dropped what cannot be.
    const struct {
        const char* fen;
        u32 flags;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 0xF0},
        {"r3k3/8/8/8/8/8/8/4K2R w KQkq -", 0x90},  // only the rights whose rook and king are home
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", 0x30},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", 0x0B},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d3", 0x0B},    // only the file is used
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6", 0x00},     // no pawn made the double step
        {"4k3/3p4/8/3pP3/8/8/8/4K3 w - d6", 0x00},  // its start square is occupied
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", 0x0B},
        {"4k3/8/8/8/3p4/8/8/4K3 b - e3", 0x00},
    };
    for (const auto& c : cases) {
        auto p = PositionFromFen(c.fen);
        EXPECT_EQ(p->flags, c.flags) << c.fen;
        // Each accepted position must also pass VerifyPosition after the rights are dropped.
        EXPECT_TRUE(VerifyPosition(*p)) << c.fen;
        // A position read from FEN starts at ply 0, and its contemptPly at 0 too.
        EXPECT_EQ(p->ply, 0);
        EXPECT_EQ(p->contemptPly, 0);
    }
    auto side = PositionFromFen("4k3/8/8/8/8/8/8/4K3 x - -");  // any word but "w" is Black
    EXPECT_EQ(side->whiteToMove, 0);
}

TEST(PerftTool, CountsAndRefusals)
{
    // Runs the tool through the shell with standard error merged into the output and collects all
    // of it; status gets the exit code, or -1 when popen fails.
    auto run = [](const std::string& arguments, int& status) {
        const std::string command = std::string(MAROX_PERFT_PATH) + " " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[256];
        // fgets reads at most 255 characters per call; a longer line arrives in pieces that are
        // joined again.
        while (pipe && fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        status = pipe ? WEXITSTATUS(pclose(pipe)) : -1;
        return output;
    };
    int status = 0;
    // The FEN is quoted so the shell passes it as one argument; only the first output line is
    // compared.
    std::string output = run("\"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\" 3", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output.substr(0, output.find('\n')), "perft 3 97862");
    // An empty board, a text that is no FEN, a depth that is not a number and no arguments at all
    // must each end with status 2 and exactly one line of output.
    for (const char* bad : {"\"8/8/8/8/8/8/8/8 w - -\" 1", "\"garbage\" 2", "\"4k3/8/8/8/8/8/8/4K3 w - -\" x", ""}) {
        output = run(bad, status);
        EXPECT_EQ(status, 2) << bad;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << bad << ": " << output;
    }
}

}  // namespace
