/*
 * Prints timed start-up marks on stderr; the first StartupMark creates the shared clock, which
 * reads the environment variable once and starts the timer.
 */
#include "startup/StartupTimes.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace {
struct TStartupClock {
    bool Enabled = std::getenv("GMD_STARTUP_TIMES") != nullptr;
    QElapsedTimer Timer;
    TStartupClock() { Timer.start(); }
};

TStartupClock& Clock()
{
    static TStartupClock clock;
    return clock;
}
}  // namespace

void StartupMark(const char* step)
{
    TStartupClock& clock = Clock();
    // Nanoseconds to milliseconds: 12340000 prints as 12.34.
    if (clock.Enabled)
        std::fprintf(stderr, "startup %8.2f %s\n", double(clock.Timer.nsecsElapsed()) / 1e6, step);
}
