// Signals whose default action would end the engine in the middle of a game.
#pragma once

namespace platform {

// From now on the interrupt signal (Ctrl+C at a console) is ignored. xboard sends it to an engine
// that has not turned it off (feature sigint=0).
void IgnoreInterruptSignal();

// From now on a write past the process's file-size limit fails like a write to a full disk, which
// the engine tells and survives, instead of ending the process.
void IgnoreFileSizeSignal();

}  // namespace platform
