// The interrupt signal. xboard sends it to an engine that has not turned it off (feature
// sigint=0), and its default action would end the engine in the middle of a game.
#pragma once

namespace platform {

// From now on the interrupt signal (Ctrl+C at a console) is ignored.
void IgnoreInterruptSignal();

}  // namespace platform
