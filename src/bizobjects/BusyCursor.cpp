/*
 * Counts nested begins and ends and passes only the outermost pair on to the indicator in force,
 * which is the headless one until another is installed.
 */
#include "bizobjects/BusyCursor.h"

#include <QCoreApplication>

void THeadlessBusyIndicator::ShowBusy() {}

void THeadlessBusyIndicator::HideBusy() {}

void THeadlessBusyIndicator::ProcessEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

namespace {
int Depth = 0;
THeadlessBusyIndicator Headless;
TBusyIndicator* Indicator = &Headless;
}  // namespace

void SetBusyIndicator(TBusyIndicator* indicator)
{
    if (!indicator)
        indicator = &Headless;
    if (indicator == Indicator)
        return;
    // In an open nesting the busy state moves across, so the last end reaches the indicator that
    // was told to show.
    if (Depth > 0)
        Indicator->HideBusy();
    Indicator = indicator;
    if (Depth > 0)
        Indicator->ShowBusy();
}

TBusyIndicator& BusyIndicator() { return *Indicator; }

void BeginBusyCursor()
{
    if (++Depth == 1)
        Indicator->ShowBusy();
}

void EndBusyCursor()
{
    if (Depth == 0)
        return;
    if (--Depth == 0)
        Indicator->HideBusy();
}

int BusyCursorDepth() { return Depth; }

void ProcessPendingEvents() { Indicator->ProcessEvents(); }
