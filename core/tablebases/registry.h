// The tablebase registry at start-up: finds the file of every material class side in the directories
// of nalimov_database, checks it, and registers it in its descriptor and in the material tree. Every
// failure found while registering is fatal: a line beginning "*** " goes to standard output and the
// process ends with exit code 1. A file that is simply absent is no failure.
#pragma once

#include "core/types.h"
#include "platform/cstring.h"
#include "core/tablebases/compressed_file.h"
#include "core/tablebases/descriptors.h"
#include "core/tablebases/tablebase_limit.h"

// The directory list when the configuration does not set one: directories separated by ";" or ",".
inline constexpr const char* TablebaseDirectoriesSetting = "nalimov_database";
inline constexpr const char* DefaultTablebaseDirectories =
    "C:\\Users\\Qelt\\TB3;C:\\Users\\Qelt\\TB4;C:\\Users\\Qelt\\TB5;D:\\TB5";

// The number of compressed files registered.
extern i32 CompressedFileCount;

// Reads nalimov_database, registers what its directories hold and stores the largest piece count in
// MaxTablebasePieces, which it returns. Called once by main, before the block cache is laid out.
i32 InitTablebasesFromConfig();

// Releases every earlier registration (emptying the block cache when it is laid out), then walks the
// directories of the list in order and registers every class side that one of them holds, the first
// directory that holds a side winning. An empty element is the working directory. Returns the piece
// count of the largest class registered (3 to 6), or 0 when nothing was found.
i32 InitTablebases(const CString& directoryList);

// Finds, checks and registers the file of one class side (0: White to move, 1: Black to move; a
// symmetric class has side 0 only) in one directory. True when the side is registered, now or from
// an earlier directory; false when this directory holds no file of it.
bool RegisterTablebaseFile(const CString& directory, int id, int side);

// What InitTablebases does, without ending the process: the largest piece count, or the fatal line
// ("*** ...\n") of the first failure, where the registration stopped.
struct TablebaseRegistration {
    i32 maxPieces = 0;
    CString failureText;
};
TablebaseRegistration RegisterTablebases(const CString& directoryList);

// The piece count of a class id, kings included: 3 to 6 (0 for the placeholder).
int TablebaseClassPieces(int id);
