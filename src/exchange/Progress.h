#pragma once
// TProgress: the progress holder long operations report to (the exchange, script progress).
// It decides what is worth drawing: a forward move smaller than a hundredth of the maximum is
// not drawn. Drawing is left to a TProgressDisplay (the status bar of the main window); with
// none attached, as in batch runs and tests, nothing is drawn.

#include <QString>

// What a window shows of the progress. The main window implements it over its status bar.
class TProgressDisplay {
public:
    virtual ~TProgressDisplay() = default;
    virtual void ShowBar(int maximum) = 0;  // visible, at position 0
    virtual void SetPosition(int position) = 0;
    virtual void HideBar() = 0;
    virtual void ShowHint(const QString& text) = 0;  // the application hint
    virtual void ProcessMessages() = 0;              // lets pending user-interface messages run
};

class TProgress {
public:
    void SetDisplay(TProgressDisplay* display) { FDisplay = display; }  // not owned; nullptr: none
    TProgressDisplay* Display() const { return FDisplay; }

    // maximum > 0 starts the bar at 0 with that maximum; then the position is drawn unless it
    // moved forward by less than a hundredth of the maximum since the last drawn position.
    void Show(int value, int maximum = 0);
    void Hide();
    void Hint(const QString& text);
    void ProcessMessages();

    int Maximum() const { return FMaximum; }
    int Step() const { return FStep; }
    int LastPosition() const { return FLastPosition; }

private:
    TProgressDisplay* FDisplay = nullptr;
    int FMaximum = 0;
    int FStep = 0;
    int FLastPosition = 0;
};
