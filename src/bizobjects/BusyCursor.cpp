#include "bizobjects/BusyCursor.h"

#include <QCoreApplication>

namespace {
int Depth = 0;
TBusyIndicator* Indicator = nullptr;
}  // namespace

void SetBusyIndicator(TBusyIndicator* indicator)
{
    if (indicator == Indicator)
        return;
    if (Indicator && Depth > 0)
        Indicator->HideBusy();
    Indicator = indicator;
    if (Indicator && Depth > 0)
        Indicator->ShowBusy();
}

TBusyIndicator* BusyIndicator() { return Indicator; }

void BeginBusyCursor()
{
    if (++Depth == 1 && Indicator)
        Indicator->ShowBusy();
}

void EndBusyCursor()
{
    if (Depth == 0)
        return;
    if (--Depth == 0 && Indicator)
        Indicator->HideBusy();
}

int BusyCursorDepth() { return Depth; }

void ProcessPendingEvents()
{
    if (Indicator)
        Indicator->ProcessEvents();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}
