// The program's tablebase start-up: the files of nalimov_database registered before the command
// loop, the count in the configuration report, and the fatal lines with exit code 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/emd_writer.h"
#include "tests/support/scratch.h"
#include "tests/support/session.h"
#include "tests/support/tablebase_files.h"
#include "tests/support/tablebase_positions.h"
#include "tests/support/tablebase_solver.h"

namespace {

// Holds the finished session and the engine's log split into lines: the tests look for the setting
// and count lines in the log and for the fatal lines in standard output.
struct CStartUp {
    SessionResult result;
    std::vector<std::string> log;
};

// Runs the program in `scratch` with this configuration until "quit".
CStartUp StartProgram(const ScratchDirectory& scratch, const std::string& ini)
{
    // Each run rewrites the configuration, so one scratch directory can serve several cases in
    // turn; the log goes to engine.log in the working directory and is read back only after the
    // session has ended.
    WriteFileBytes(scratch.Path("Marox.ini"), "log_file=engine.log\n" + ini);
    SessionOptions options;
    options.program = MAROX_PROGRAM_PATH;
    options.workDirectory = scratch.Path("");
    CStartUp startUp;
    // The only command is "quit", so a run covers the start-up and the configuration report and
    // nothing more.
    startUp.result = RunSession({"quit"}, options);
    startUp.log = LogLines(ReadFileBytes(scratch.Path("engine.log")));
    return startUp;
}

// Whole lines only: a report line must equal the expected text exactly, not merely contain it.
bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ProgramTablebases, RegisteredFilesAreCounted)
{
    EnsureTablebaseTables();
    ScratchDirectory scratch;
    const std::string directory = scratch.Path("tb");
    std::filesystem::create_directories(directory);
    // The two three-piece tables are written in two file-name spellings, so one directory checks
    // that both are registered.
    WriteSolvedTables(directory, SolverKrk, CTableSpelling::Plain);
    WriteSolvedTables(directory, SolverKqk, CTableSpelling::UnderscoreEmd);
    // An empty element names the working directory, where a five-piece table lies.
    WriteZeroFile(scratch.Path("kppkp.nbw"), 84219361u);

    struct Case {
        std::string list;
        const char* countLine;
    };
    // The count line gives the most pieces of any table found: the three-piece tables give 3, the
    // five-piece file in the working directory, reached through the empty element after the comma,
    // raises it to 5, and a missing directory alone gives 0 without failing the start-up.
    const Case cases[] = {
        {"/nonexistent;" + directory, "O: 3 pieces Nalimov's database found."},
        {directory + ",", "O: 5 pieces Nalimov's database found."},
        {"/nonexistent", "O: 0 pieces Nalimov's database found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const CStartUp startUp = StartProgram(scratch, "nalimov_database=" + c.list + "\n");
        ASSERT_FALSE(startUp.result.timedOut);
        EXPECT_EQ(startUp.result.exitCode, 0);
        EXPECT_TRUE(Contains(startUp.log, "O: nalimov_database=" + c.list));
        EXPECT_TRUE(Contains(startUp.log, c.countLine));
    }
}

TEST(ProgramTablebases, BrokenFileEndsTheStartUp)
{
    EnsureTablebaseTables();
    // Flipping the lowest bit of byte 100 keeps the compressed file's length but spoils its
    // contents, so the read fails while it decodes the file rather than on its size.
    const std::vector<u8> compressed = WriteEmdFile(SolvedTable(SolverKqk, 1)).bytes;
    std::vector<u8> badCheck = compressed;
    badCheck[100] ^= 1;

    struct Case {
        const char* fileName;
        std::vector<u8> bytes;
        const char* line;  // %s: the path
    };
    // An all-zero plain file of 27031 bytes is reported as corrupted, the spoiled compressed one
    // as broken; each case expects exit code 1.
    const Case cases[] = {
        {"krk.nbw", std::vector<u8>(27031, 0), "*** %s corrupted"},
        {"kqk.nbb.emd", badCheck, "*** Unable to read %s - file broken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        // A fresh scratch directory per case, so only this case's file is registered.
        ScratchDirectory scratch;
        const std::string directory = scratch.Path("tb");
        std::filesystem::create_directories(directory);
        WriteTableFile(directory + "/" + c.fileName, c.bytes);
        const CStartUp startUp = StartProgram(scratch, "nalimov_database=" + directory + "\n");
        ASSERT_FALSE(startUp.result.timedOut);
        EXPECT_EQ(startUp.result.exitCode, 1);
        CString line;
        // Fills the file's full path into the %s of the expected line.
        line.Format(c.line, (directory + "/" + c.fileName).c_str());
        const std::vector<std::string> output = TextLines(startUp.result.output);
        // Exactly three lines: the second is the feature line, the third the fatal line, and
        // nothing follows the fatal line.
        ASSERT_EQ(output.size(), 3u);
        EXPECT_EQ(output[1], "feature done=0");
        EXPECT_EQ(output[2], line.GetString());
        // The end comes before the configuration report.
        EXPECT_FALSE(Contains(startUp.log, "O: Marox's configuration:"));
    }
}

}  // namespace
