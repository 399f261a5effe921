// The life of the process: the global objects in their order, the start-up steps of main, the
// configuration report, and the end of the program when memory runs out.
#pragma once

#include "core/types.h"

// The banner's program name and version, also sent as the protocol's myname feature.
inline constexpr const char* ProgramName = "Marox 9.32";

// Hash sizes in megabytes are held in this range: 0 would give tables without entries (and a
// division by zero), 2048 and more overflow the 32-bit product of megabytes and 1,048,576.
constexpr i32 MinHashMegabytes = 1;
constexpr i32 MaxHashMegabytes = 2047;

// The resignation margin, from give_up_margin (default -30000).
extern i32 GiveUpMargin;

// The program's global objects, set up explicitly in this order (C++ orders no static
// initialisers across files): the configuration store (reads Marox.ini), the command queue (its
// slots, all empty), the log file (name from log_file), the search control record, the
// transposition table and pawn hash holders (no tables yet), the history and killer tables, the
// opening book (loads the file named by opening_book) and the last principal variation.
void InitGlobalObjects();
// Releases what they own, in the reverse order. The reader thread must have ended.
void ReleaseGlobalObjects();

// Standard output is written through at once, so each line reaches the interface without delay.
void SetUnbufferedOutput();

// "Marox 9.32" with the authors' notice, and "feature done=0", which tells an interface starting
// the protocol to wait for the feature list. Both logged.
void PrintBanner();

// A hash size setting held in MinHashMegabytes..MaxHashMegabytes.
i32 ClampHashMegabytes(i32 megabytes);
// The value of a hash size setting as it is used.
i32 HashMegabytesSetting(const char* key, i32 defaultValue);
// Entry counts for a size setting (clamped first): the largest 2^k - 1 not above the megabytes
// over 48 bytes (the primary transposition entries; the secondary table has twice as many less
// one) or over 24 bytes (pawn hash entries).
i32 TransTableEntries(i32 megabytes);
i32 PawnHashEntries(i32 megabytes);

// Sizes and allocates the hash tables from max_transp_size and max_pawns_size, sets the
// evaluation margins and GiveUpMargin. False, after a line beginning "*** " on standard output,
// when the memory is not there.
bool SizeHashTables();

// Registers the tablebase files named by nalimov_database, setting MaxTablebasePieces, and lays out
// their block cache. A file that is corrupt, unreadable or of an unsupported form ends the process
// with a line beginning "*** " on standard output and exit code 1.
void SetUpTablebases();
// Closes the tablebase files still open.
void CloseTablebases();

// The configuration report, to the log only.
void ReportConfiguration();

// Allocation failed where the program cannot go on: a line beginning "*** " on standard output
// and the end of the process with exit code 1, without waiting for the reader thread.
[[noreturn]] void EndForLackOfMemory();
