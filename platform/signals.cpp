#include "platform/signals.h"

#include <csignal>

namespace platform {

void IgnoreInterruptSignal()
{
    std::signal(SIGINT, SIG_IGN);
}

}  // namespace platform
