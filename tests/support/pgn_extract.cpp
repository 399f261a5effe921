/*
 * Runs the external pgn-extract program through the shell inside a work directory and collects its
 * standard output and standard error from files written there. A PGN file is then judged by the
 * report the program writes to standard error. PgnExtractAcceptsOneGame is built on RunPgnExtract.
 */
#include "tests/support/pgn_extract.h"

#include <cstdlib>
#include <sys/wait.h>

#include "tests/support/scratch.h"

ToolRun RunPgnExtract(const std::string& arguments, const std::string& workDirectory)
{
    ToolRun run;
    // A missing program fails the test but still returns the default ToolRun, with exit code -1
    // and empty texts, so the caller goes on.
    if (!PathExists(PgnExtractPath)) {
        ADD_FAILURE() << PgnExtractPath << " is missing: install the Debian package pgn-extract";
        return run;
    }
    const std::string outputPath = workDirectory + "/pgn-extract.out";
    const std::string errorsPath = workDirectory + "/pgn-extract.err";
    // Both streams go to files in the work directory and are read back after the shell returns.
    // Input comes from /dev/null, so the tool can never wait for input.
    const std::string command = "cd " + workDirectory + " && " + PgnExtractPath + " " + arguments + " >" + outputPath +
                                " 2>" + errorsPath + " </dev/null";
    const int status = std::system(command.c_str());
    // Anything other than a normal exit of the shell, such as death by a signal, gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = ReadFileBytes(outputPath);
    run.errors = ReadFileBytes(errorsPath);
    return run;
}

::testing::AssertionResult PgnExtractAcceptsOneGame(const std::string& pgnPath, const std::string& workDirectory)
{
    // The path is the whole argument list, so it must need no quoting. Acceptance needs all three
    // report checks to pass.
    const ToolRun run = RunPgnExtract(pgnPath, workDirectory);
    // Its exit code is 0 whether the moves replay or not: the report tells.
    if (run.errors.find("1 game matched out of 1.") == std::string::npos ||
        run.errors.find("Failed to make move") != std::string::npos ||
        run.errors.find("Missing result") != std::string::npos)
        return ::testing::AssertionFailure() << "pgn-extract refused " << pgnPath << ":\n" << run.errors;
    return ::testing::AssertionSuccess();
}
