// Marox: an xboard/WinBoard engine and console program. The global objects come up in their order,
// main runs the start-up steps, then the command loop until "quit".
#include <new>

#include "core/board/tables.h"
#include "frontend/command_loop.h"
#include "frontend/game.h"
#include "frontend/input_thread.h"
#include "frontend/startup.h"
#include "platform/signals.h"
#include "platform/thread.h"

int main()
{
    // xboard interrupts engines that did not turn it off, and a file-size limit would end the
    // engine at the first write past it; neither may end this one.
    platform::IgnoreInterruptSignal();
    platform::IgnoreFileSizeSignal();

    // Outside the try block: when memory runs out, the reader is not waited for.
    platform::CThread reader;
    try {
        InitGlobalObjects();
        SetUnbufferedOutput();
        PrintBanner();
        BuildLookupTables();
        if (!SizeHashTables()) {
            ReleaseGlobalObjects();
            return 1;
        }
        SetUpTablebases();
        ReportConfiguration();
        reader.Start(&InputThreadProc);
        {
            CGame game;
            CommandLoop(game);
            CloseTablebases();
        }
    } catch (const std::bad_alloc&) {
        EndForLackOfMemory();
    }

    // The reader has read "quit" and ends by itself; the queue must outlive its last push.
    reader.Join();
    ReleaseGlobalObjects();
    return 0;
}
