/*
 * Checks how hash sizes given in megabytes are clamped and turned into entry counts, how
 * SizeHashTables reads them and the margins from the ini file, and that the real program exits
 * with a message when its tables cannot be allocated. The first two tests change the global tables
 * and config store in-process; the last one runs a separate program session.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/eval/evaluate.h"
#include "core/eval/pawn_hash.h"
#include "core/io/config_store.h"
#include "core/search/trans_table.h"
#include "frontend/startup.h"
#include "tests/support/scratch.h"
#include "tests/support/session.h"

namespace {

TEST(Startup, HashSizesAreClampedAndGiveTheirEntryCounts)
{
    struct Case {
        i32 megabytes;
        i32 used;
        i32 transEntries;  // primary; the secondary table holds twice as many less one
        i32 pawnEntries;
    };
    // Each count is one less than 16384 (transposition) or 32768 (pawn) entries per used megabyte:
    // 16 MB gives 16 × 16384 − 1 = 262143. Sizes below 1 are used as 1, and sizes above 2047 as
    // 2047.
    const Case cases[] = {
        {-5, 1, 16383, 32767},
        {0, 1, 16383, 32767},
        {1, 1, 16383, 32767},
        {16, 16, 262143, 524287},
        {128, 128, 2097151, 4194303},
        {2047, 2047, 33554431, 67108863},
        {2048, 2047, 33554431, 67108863},
        {5000, 2047, 33554431, 67108863},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.megabytes);
        EXPECT_EQ(ClampHashMegabytes(c.megabytes), c.used);
        EXPECT_EQ(TransTableEntries(c.megabytes), c.transEntries);
        EXPECT_EQ(PawnHashEntries(c.megabytes), c.pawnEntries);
    }
}

TEST(Startup, SizeHashTablesAllocatesFromTheSettings)
{
    ScratchDirectory scratch;
    // max_transp_size=0 is clamped to 1 megabyte, so the primary table gets 16383 entries and the
    // secondary 2 × 16383 − 1 = 32765.
    WriteFileBytes(scratch.Path("Marox.ini"), "max_transp_size=0\nmax_pawns_size=1\ngive_up_margin=-750\n");
    InitConfigStore(scratch.Path("Marox.ini"));
    // Both margins start away from 100, so the checks below show that SizeHashTables sets them to
    // 100.
    LazyMargin = DeltaMargin = 333;
    ASSERT_TRUE(SizeHashTables());
    EXPECT_EQ(TransTable.primaryCount, 16383);
    EXPECT_EQ(TransTable.secondaryCount, 32765);
    EXPECT_EQ(PawnHash.count, 32767);
    EXPECT_EQ(LazyMargin, 100);
    EXPECT_EQ(DeltaMargin, 100);
    EXPECT_EQ(GiveUpMargin, -750);
    InitTransTable();
    InitPawnHash();
    InitConfigStore(scratch.Path("absent.ini"));
}

// The sanitizers reserve far more address space than any limit would leave them.
#if !defined(__SANITIZE_ADDRESS__)
TEST(Startup, HashTablesTooLargeForTheMemoryEndTheProgramWithAMessage)
{
    ScratchDirectory scratch;
    WriteFileBytes(scratch.Path("Marox.ini"), "max_transp_size=2047\nmax_pawns_size=2047\n");
    SessionOptions options;
    options.program = MAROX_PROGRAM_PATH;
    options.workDirectory = scratch.Path("");
    // 512 MB of address space cannot hold two tables of 2047 MB each, so allocation fails; the
    // program must end with exit code 1, not with a signal.
    options.addressSpaceMegabytes = 512;
    const SessionResult result = RunSession({"quit"}, options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 1);
    const std::vector<std::string> lines = TextLines(result.output);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "feature done=0");
    EXPECT_EQ(lines[2].rfind("*** Not enough memory for the hash tables (", 0), 0u) << lines[2];
}
#endif

}  // namespace
