#pragma once
// The busy cursor shown while a business object reloads its rows or runs a script, and the events
// let through while a long step runs. Nested: the normal cursor returns when every begin has its
// end. The business objects run on QtCore alone: what the user sees comes from the busy indicator
// the window installs (the wait cursor); without one nothing shows and the events are still let
// through.

// What a window does for the business objects while they work.
class TBusyIndicator {
public:
    virtual ~TBusyIndicator() = default;
    // The first begin and the last end of a nesting.
    virtual void ShowBusy() = 0;
    virtual void HideBusy() = 0;
    // Lets the pending events run (paints, timers, the user's clicks) in the middle of a long step.
    virtual void ProcessEvents() = 0;
};

// Installs the indicator (nullptr for none); the caller keeps it alive while installed. A cursor
// shown by the indicator it replaces is hidden first.
void SetBusyIndicator(TBusyIndicator* indicator);
TBusyIndicator* BusyIndicator();

void BeginBusyCursor();
void EndBusyCursor();
// How many begins are waiting for their end.
int BusyCursorDepth();

// The pending events run: through the installed indicator, else through the event loop of
// QtCore when there is an application object.
void ProcessPendingEvents();
