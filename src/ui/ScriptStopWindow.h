#pragma once
// TScriptStopWindow: the window that lets the user stop a script that runs long. Two seconds into
// a run (not counting the time the script waits in a dialog for the user), it shows "Выполняется сценарий ..." with
// the button "Остановить"; the button or Esc stops the run, which then ends as an aborted one
// does. While it is shown it keeps the program painting, and being application-modal it takes
// all input, so nothing else can be started meanwhile. It goes when the run ends.

#include "scripting/ScriptStopControl.h"

#include <QPointer>

#include <chrono>
#include <functional>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

class TScriptStopWindow : public TScriptStopControl {
public:
    static constexpr std::chrono::milliseconds DefaultDelay{2000};

    // parent: the main window the stop window stands over (may be null).
    explicit TScriptStopWindow(QWidget* parent, std::chrono::milliseconds delay = DefaultDelay);
    ~TScriptStopWindow() override;
    TScriptStopWindow(const TScriptStopWindow&) = delete;
    TScriptStopWindow& operator=(const TScriptStopWindow&) = delete;

    void RunStarted(const QString& entryName) override;
    bool Poll() override;
    void RunEnded() override;

    // The window while it is shown, else null.
    QDialog* Window() const { return FWindow; }
    QPushButton* StopButton() const { return FStopButton; }

private:
    using TClock = std::chrono::steady_clock;
    void ShowWindow();
    void CloseWindow();

    QPointer<QWidget> FParent;
    std::chrono::milliseconds FDelay;
    QString FEntryName;
    TClock::time_point FQuietSince;  // the run started, or the message loop last waited for the user
    bool FRunning = false;
    bool FStopRequested = false;
    QDialog* FWindow = nullptr;
    QLabel* FLabel = nullptr;
    QPushButton* FStopButton = nullptr;
    QMetaObject::Connection FAwake;
};
