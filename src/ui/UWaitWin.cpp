/*
 * Shows one shared wait window with a message while long work runs. ShowWaitMessage creates the
 * window on the first call and only changes its text on later ones; ReleaseWaitWindow destroys it.
 * The window is held through a guarded pointer, so it also reads as null when its parent has
 * deleted it.
 */
#include "ui/UWaitWin.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

QPointer<TFWaitWin>& CurrentWindow()
{
    static QPointer<TFWaitWin> window;
    return window;
}

}  // namespace

TWaitAnimation::TWaitAnimation(QWidget* parent) : QWidget(parent), FTimer(new QTimer(this))
{
    setFixedSize(16, 16);
    // Twelve frames of 100 ms make one turn in 1.2 seconds.
    FTimer->setInterval(100);
    connect(FTimer, &QTimer::timeout, this, [this] {
        // Frame 11 is followed by frame 0.
        FFrame = (FFrame + 1) % FrameCount;
        update();
    });
}

void TWaitAnimation::Start() { FTimer->start(); }

void TWaitAnimation::Stop()
{
    FTimer->stop();
    FFrame = StopFrame;
    update();
}

bool TWaitAnimation::Running() const { return FTimer->isActive(); }

void TWaitAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The magnifier's lens goes round the middle of the picture.
    const double angle = 2 * M_PI * FFrame / FrameCount;
    // Frame 0 puts the lens at (11, 7) and frame 3, a quarter turn on, at (8, 10); as y grows
    // downwards, it circles clockwise.
    const QPointF lens(8 + 3 * std::cos(angle), 7 + 3 * std::sin(angle));
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
    painter.setBrush(QColor(0xbf, 0xdc, 0xf7));
    painter.drawEllipse(lens, 3.5, 3.5);
    painter.drawLine(lens + QPointF(2.5, 2.5), lens + QPointF(5.5, 5.5));
}

TFWaitWin::TFWaitWin(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FWaitWin"));
    setWindowTitle(QString());
    setFixedSize(ClientWidth, ClientHeight);
    FAnimation = new TWaitAnimation(this);
    FAnimation->setObjectName(QStringLiteral("Animate1"));
    FAnimation->move(16, 16);
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("Label1"));
    FLabel->setGeometry(16, 44, 345, 105);
    FLabel->setWordWrap(true);
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

TFWaitWin* FWaitWin() { return CurrentWindow().data(); }

void ShowWaitMessage(QWidget* parent, const QString& message)
{
    if (!CurrentWindow()) {
        auto* window = new TFWaitWin(parent);
        // Closing must not destroy the window, since ReleaseWaitWindow deletes it.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        CurrentWindow() = window;
        window->Animate1()->Start();
    }
    TFWaitWin* window = CurrentWindow();
    window->Label1()->setText(message);
    window->show();
    window->raise();
    // The caller may go on working without returning to the event loop, so the window gets its
    // chance to paint here.
    QCoreApplication::processEvents();
}

void ReleaseWaitWindow()
{
    TFWaitWin* window = CurrentWindow();
    if (!window)
        return;
    // Cleared before the deletion, so FWaitWin() already gives nullptr while the window is being
    // destroyed.
    CurrentWindow().clear();
    delete window;
}
