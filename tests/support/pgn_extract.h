// Debian's pgn-extract: an independent reader of PGN, used to check the files the engine writes and
// to turn hand-written games into the other move formats.
#pragma once

#include <gtest/gtest.h>

#include <string>

// Not on root's PATH; test.sh installs the package.
inline constexpr const char* PgnExtractPath = "/usr/games/pgn-extract";

struct ToolRun {
    int exitCode = -1;
    std::string output;  // standard output
    std::string errors;  // standard error, where pgn-extract writes its reports
};

// Runs pgn-extract with the arguments (file names must need no quoting); the test fails when the
// program is not installed.
ToolRun RunPgnExtract(const std::string& arguments, const std::string& workDirectory);

// A PGN file the engine wrote holds exactly one game whose every move pgn-extract can make. The
// engine writes no result token, without which pgn-extract would take the moves unchecked, so a
// copy with " *" appended is what gets checked.
::testing::AssertionResult PgnExtractAcceptsOneGame(const std::string& pgnPath, const std::string& workDirectory);
