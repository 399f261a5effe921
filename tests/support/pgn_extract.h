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

// The PGN file, as it stands, holds exactly one game, ended by its result, whose every move
// pgn-extract can make.
::testing::AssertionResult PgnExtractAcceptsOneGame(const std::string& pgnPath, const std::string& workDirectory);
