#include "frontend/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/engine/opening_book.h"
#include "core/eval/evaluate.h"
#include "core/eval/pawn_hash.h"
#include "core/io/config_store.h"
#include "core/io/log_file.h"
#include "core/io/output_line.h"
#include "core/io/text_helpers.h"
#include "core/search/hash_size.h"
#include "core/search/move_order.h"
#include "core/search/search_clock.h"
#include "core/search/trans_table.h"
#include "frontend/command_queue.h"
#include "platform/system.h"
#include "core/tablebases/block_cache.h"
#include "core/tablebases/registry.h"

i32 GiveUpMargin = -30000;

namespace {

// The book's complaint about a damaged file goes to the log, which is set up by then.
void InitOpeningBook()
{
    const CString report = OpeningBook.Load(ConfigStore.GetString(OpeningBookSetting, DefaultOpeningBookFile));
    if (!report.IsEmpty())
        LogText(report, LogOutput);
}

void ReportText(const char* key, const char* defaultValue)
{
    LogText(CString(key) + "=" + ConfigStore.GetString(key, defaultValue), LogOutput);
}

void ReportInt(const char* key, i32 defaultValue)
{
    LogText(CString(key) + "=" + IntToText(ConfigStore.GetInt(key, defaultValue)), LogOutput);
}

i32 Megabytes(std::uint64_t bytes)
{
    return static_cast<i32>(std::min<std::uint64_t>(bytes / 1048576, 0x7FFFFFFF));
}

}  // namespace

void InitGlobalObjects()
{
    InitConfigStore();
    InitCommandQueue();
    InitLogFile();
    InitSearchControl();
    InitTransTable();
    InitPawnHash();
    InitHistoryTables();
    InitOpeningBook();
    LastPrincipalVariation.RemoveAll();
}

void ReleaseGlobalObjects()
{
    // A fresh array, so that the storage goes too.
    LastPrincipalVariation = CArray<CMove, CMove>();
    OpeningBook.Allocate(0);
    InitPawnHash();
    InitTransTable();
    LogFile.Open("");
    CommandQueue.Release();
    ConfigStore.Clear();
}

void SetUnbufferedOutput()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

void PrintBanner()
{
    PrintLine(CString(ProgramName) + " (c) 2026 the Marox authors");
    PrintLine("feature done=0");
}

i32 ClampHashMegabytes(i32 megabytes)
{
    return std::clamp(megabytes, MinHashMegabytes, MaxHashMegabytes);
}

i32 HashMegabytesSetting(const char* key, i32 defaultValue)
{
    return ClampHashMegabytes(ConfigStore.GetInt(key, defaultValue));
}

i32 TransTableEntries(i32 megabytes)
{
    return HashEntryCount(ClampHashMegabytes(megabytes), TransTableEntryBytes);
}

i32 PawnHashEntries(i32 megabytes)
{
    return HashEntryCount(ClampHashMegabytes(megabytes), PawnHashEntryBytes);
}

bool SizeHashTables()
{
    const i32 transpMegabytes = HashMegabytesSetting("max_transp_size", 128);
    const i32 pawnsMegabytes = HashMegabytesSetting("max_pawns_size", 16);
    try {
        // 1. The transposition table: P primary and 2P - 1 secondary entries, all empty.
        TransTable.Allocate(TransTableEntries(transpMegabytes));
        // 2. The pawn hash, every entry zero and the counters 0.
        PawnHash.Allocate(PawnHashEntries(pawnsMegabytes));
    } catch (const std::bad_alloc&) {
        PrintLine("*** Not enough memory for the hash tables (max_transp_size=" + IntToText(transpMegabytes) +
                  ", max_pawns_size=" + IntToText(pawnsMegabytes) + ").");
        return false;
    }
    // 3. The margins of the evaluation and 4. of the resignation.
    LazyMargin = 100;
    DeltaMargin = 100;
    GiveUpMargin = ConfigStore.GetInt("give_up_margin", -30000);
    return true;
}

void SetUpTablebases()
{
    // 5. A fatal registration error ends the process here, before the reader thread exists.
    InitTablebasesFromConfig();
    // 6. The block cache over its pool, every block free.
    LayOutTablebaseCache();
}

void CloseTablebases()
{
    CloseTablebaseFiles();
}

void ReportConfiguration()
{
    LogText("Marox's configuration:", LogOutput);
    const CString bookFile = ConfigStore.GetString(OpeningBookSetting, DefaultOpeningBookFile);
    if (!FileExists(bookFile))
        LogText(bookFile + " does not exist!", LogOutput);
    if (!FileExists(ConfigFileName))
        LogText(CString(ConfigFileName) + " does not exist!", LogOutput);
    // The settings after a long line fall back to their defaults: the values below show which.
    if (ConfigStore.LongLine() != 0)
        LogText(LongLineText(ConfigFileName, ConfigStore.LongLine()) + ": it and the lines after it were not read.",
                LogOutput);
    ReportText(TablebaseDirectoriesSetting, DefaultTablebaseDirectories);
    ReportText("log_file", "");
    ReportInt("number_of_processors", 1);
    ReportInt("give_up_margin", -30000);
    LogText("transp_size=" + IntToText(HashMegabytesSetting("max_transp_size", 128)), LogOutput);
    LogText("pawns_size=" + IntToText(HashMegabytesSetting("max_pawns_size", 16)), LogOutput);
    ReportInt("level_moves", 1);
    ReportInt("level_time", 100);
    ReportInt("level_increment", 0);
    ReportText("pondering", "easy");
    ReportText(OpeningBookSetting, DefaultOpeningBookFile);
    ReportText("use_hints", "on");
    ReportText("show_detailed_thinking", "on");
    ReportText("optimize_time", "on");
    ReportText("beep_after_move", "off");
    ReportText("claim_time_exceed", "on");
    ReportText("tell_command", "");
    LogText(IntToText(MaxTablebasePieces) + " pieces Nalimov's database found.", LogOutput);
    const platform::MemoryStatus memory = platform::GetMemoryStatus();
    LogText("Total RAM: " + IntToText(Megabytes(memory.totalBytes)) + "MB, free RAM: " +
                IntToText(Megabytes(memory.freeBytes)) + "MB.",
            LogOutput);
    LogText("Number of processors: " + IntToText(platform::GetProcessorCount()) + ".", LogOutput);
}

void EndForLackOfMemory()
{
    // Written without building a text: there may be no memory left for one.
    std::fputs("*** Not enough memory: the program ends.\n", stdout);
    std::fflush(stdout);
    // The reader thread may be blocked on standard input: no destructor may wait for it.
    std::_Exit(1);
}
