#pragma once
// TFWaitWin: the wait window of ShowWait. A small window without caption text or border icons
// with a running animation and the message; it is not modal, so the script goes on while it
// shows. One wait window at most exists: FWaitWin() is it, nullptr while none is shown.

#include <QDialog>

class QLabel;
class QTimer;

// The animation of the window (16 x 16): a searching magnifier circling round, frame by frame;
// stopped it shows its stop frame.
class TWaitAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameCount = 12;
    static constexpr int StopFrame = 8;

    explicit TWaitAnimation(QWidget* parent = nullptr);
    void Start();
    void Stop();
    bool Running() const;
    int Frame() const { return FFrame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* FTimer;
    int FFrame = StopFrame;
};

class TFWaitWin : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 375;
    static constexpr int ClientHeight = 163;

    explicit TFWaitWin(QWidget* parent = nullptr);

    TWaitAnimation* Animate1() const { return FAnimation; }
    QLabel* Label1() const { return FLabel; }

protected:
    // The user cannot close it; HideWaitWindow does.
    void reject() override {}

private:
    TWaitAnimation* FAnimation;
    QLabel* FLabel;
};

// The wait window shown; nullptr while none is.
TFWaitWin* FWaitWin();
// Makes the window on first use (owned by parent, started) and sets its message; shows it and
// lets pending events run so that it paints.
void ShowWaitMessage(QWidget* parent, const QString& message);
// Releases the window, when one exists.
void ReleaseWaitWindow();
