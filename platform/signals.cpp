/*
 * Both functions set the signal's action to SIG_IGN for the whole process, replacing any earlier
 * handler.
 */
#include "platform/signals.h"

#include <csignal>

namespace platform {

void IgnoreInterruptSignal()
{
    std::signal(SIGINT, SIG_IGN);
}

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
