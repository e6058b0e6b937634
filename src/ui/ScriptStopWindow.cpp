#include "ui/ScriptStopWindow.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Esc is the stop button, not the dialog's own rejection: the window stays until the run ends.
class TStopDialog : public QDialog {
public:
    TStopDialog(QWidget* parent, std::function<void()> stop) : QDialog(parent), FStop(std::move(stop)) {}
    void RequestStop() { FStop(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            FStop();
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }
    void reject() override { FStop(); }  // the close box asks to stop as well

private:
    std::function<void()> FStop;
};

QString RunningText(const QString& entryName)
{
    return entryName.isEmpty() ? QStringLiteral("Выполняется сценарий...")
                               : QStringLiteral("Выполняется сценарий \"%1\"...").arg(entryName);
}

}  // namespace

TScriptStopWindow::TScriptStopWindow(QWidget* parent, std::chrono::milliseconds delay) : FParent(parent), FDelay(delay) {}

TScriptStopWindow::~TScriptStopWindow()
{
    CloseWindow();
    QObject::disconnect(FAwake);
}

void TScriptStopWindow::RunStarted(const QString& entryName)
{
    FEntryName = entryName;
    FRunning = true;
    FStopRequested = false;
    FQuietSince = TClock::now();
    // A script that waits in a dialog has the message loop wait for the user: its time there does
    // not count. (A script that only lets pending messages through, as a progress bar does, never
    // has the loop wait, and still gets the stop window.)
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        FAwake = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] {
            if (!FWindow)
                FQuietSince = TClock::now();
        });
    }
}

bool TScriptStopWindow::Poll()
{
    if (!FRunning)
        return FStopRequested;
    if (!FWindow && TClock::now() - FQuietSince >= FDelay)
        ShowWindow();
    if (FWindow)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return FStopRequested;
}

void TScriptStopWindow::RunEnded()
{
    FRunning = false;
    QObject::disconnect(FAwake);
    CloseWindow();
}

void TScriptStopWindow::ShowWindow()
{
    auto* window = new TStopDialog(FParent, [this] {
        FStopRequested = true;
        if (FStopButton)
            FStopButton->setEnabled(false);
        if (FLabel)
            FLabel->setText(QStringLiteral("Сценарий останавливается..."));
    });
    window->setObjectName(QStringLiteral("ScriptStopWindow"));
    window->setWindowTitle(QStringLiteral("Длительная операция"));
    window->setWindowModality(Qt::ApplicationModal);
    window->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FLabel = new QLabel(RunningText(FEntryName), window);
    FStopButton = new QPushButton(QStringLiteral("Остановить"), window);
    FStopButton->setObjectName(QStringLiteral("btnStopScript"));
    FStopButton->setToolTip(QStringLiteral("Остановить сценарий (Esc)"));
    QObject::connect(FStopButton, &QPushButton::clicked, window, [window] { window->RequestStop(); });
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(FLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FStopButton);
    layout->addLayout(buttons);
    FWindow = window;
    window->show();
    window->raise();
    window->activateWindow();
    FStopButton->setFocus(Qt::OtherFocusReason);
}

void TScriptStopWindow::CloseWindow()
{
    if (!FWindow)
        return;
    QDialog* window = FWindow;
    FWindow = nullptr;
    FLabel = nullptr;
    FStopButton = nullptr;
    window->hide();
    delete window;
}
