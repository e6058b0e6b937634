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

// Without a window: nothing shows, and the events of QtCore's loop run when there is an
// application object.
class THeadlessBusyIndicator : public TBusyIndicator {
public:
    void ShowBusy() override;
    void HideBusy() override;
    void ProcessEvents() override;
};

// Installs the indicator (nullptr for the headless one); the caller keeps it alive while
// installed. A cursor shown by the indicator it replaces is hidden first.
void SetBusyIndicator(TBusyIndicator* indicator);
// The indicator in force: the installed one, else the headless one.
TBusyIndicator& BusyIndicator();

void BeginBusyCursor();
void EndBusyCursor();
// How many begins are waiting for their end.
int BusyCursorDepth();

// The pending events run, as the indicator in force lets them.
void ProcessPendingEvents();
