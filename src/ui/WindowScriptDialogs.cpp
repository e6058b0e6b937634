/*
 * Lets scripts open dialogs on the main window and show their progress in its status bar.
 * TScriptDialogServices registers its own members with the script layer and the session's progress
 * holder, whose calls then arrive at TWindowScriptDialogs and TStatusBarProgress. Those
 * registrations are plain pointers into the object, so its destructor withdraws them before the
 * members are destroyed.
 */
#include "ui/WindowScriptDialogs.h"

#include "bizobjects/RunScript.h"
#include "exchange/ExchangeModule.h"
#include "ui/UGridSelect.h"
#include "ui/UMultiControlDlg.h"
#include "ui/UTreeSelect.h"
#include "ui/UWaitWin.h"
#include "ui/UinputDialog.h"
#include "ui/Umain.h"
#include "widgets/StatusPanels.h"

#include <QCoreApplication>
#include <QProgressBar>

std::shared_ptr<TMultiFieldDialog> TWindowScriptDialogs::CreateMultiFieldDialog()
{
    auto* dialog = new TFMCD(FOwner);
    // The owner may take the window with it first; the holder then has nothing left to free.
    QPointer<TFMCD> guard(dialog);
    return std::shared_ptr<TMultiFieldDialog>(dialog, [guard](TMultiFieldDialog*) { delete guard.data(); });
}

bool TWindowScriptDialogs::InputText(const QString& prompt, QString& text) { return ::InputText(FOwner, prompt, text); }
bool TWindowScriptDialogs::InputInteger(const QString& prompt, int& value) { return ::InputInteger(FOwner, prompt, value); }
bool TWindowScriptDialogs::InputFloat(const QString& prompt, float& value) { return ::InputFloat(FOwner, prompt, value); }
bool TWindowScriptDialogs::InputDate(const QString& prompt, TDateTime& value) { return ::InputDate(FOwner, prompt, value); }

bool TWindowScriptDialogs::GridSelect(TDataSet& dataSet, const QString& prompt, bool showHeader)
{
    TFGridSelect window(FOwner);
    // The data has to be bound before exec(), which blocks until the window closes; any result
    // other than Accepted comes back as false.
    window.Bind(dataSet, prompt, showHeader);
    return window.exec() == QDialog::Accepted;
}

bool TWindowScriptDialogs::TreeSelect(TDataSet& dataSet, const QString& keyField, const QString& parentField,
                                      const QString& prompt, const TVariant& rootValue)
{
    TFTreeSelect window(FOwner);
    window.Bind(dataSet, keyField, parentField, prompt, rootValue);
    return window.exec() == QDialog::Accepted;
}

void TWindowScriptDialogs::ShowWaitWindow(const QString& message) { ShowWaitMessage(FOwner, message); }
void TWindowScriptDialogs::HideWaitWindow() { ReleaseWaitWindow(); }

// ---- TStatusBarProgress ------------------------------------------------------------------------

TStatusBarProgress::TStatusBarProgress(TStatusPanels* statusBar) : FStatusBar(statusBar) {}

void TStatusBarProgress::ShowBar(int maximum)
{
    // The QPointer is null when no status bar was given or it has already been destroyed; progress
    // calls then do nothing.
    if (!FStatusBar)
        return;
    QProgressBar* bar = FStatusBar->DisplayProgress();
    bar->setMaximum(maximum);
    bar->setVisible(true);
    bar->setValue(0);
    // repaint() draws at once, while update() would wait for the event loop, which a running
    // script holds up.
    bar->repaint();
}

void TStatusBarProgress::SetPosition(int position)
{
    if (!FStatusBar)
        return;
    QProgressBar* bar = FStatusBar->DisplayProgress();
    // The position is stored even while the bar is hidden; only the drawing is skipped.
    bar->setValue(position);
    if (bar->isVisible())
        bar->repaint();
}

void TStatusBarProgress::HideBar()
{
    if (!FStatusBar)
        return;
    FStatusBar->DisplayProgress()->setVisible(false);
    FStatusBar->ProgressContainer()->update();
}

void TStatusBarProgress::ShowHint(const QString& text)
{
    if (FStatusBar)
        FStatusBar->SetHintText(text);
}

// Pending user input is handled here too, so other handlers may run before this call returns.
void TStatusBarProgress::ProcessMessages() { QCoreApplication::processEvents(); }

// ---- Installation ------------------------------------------------------------------------------

TScriptDialogServices::TScriptDialogServices(TFmain& main) : FDialogs(&main), FDisplay(main.SBar()), FProgress(&SessionProgress())
{
    SetScriptDialogs(&FDialogs);
    FProgress->SetDisplay(&FDisplay);
    // The hook captures this local pointer, so it does not depend on the services object itself.
    TProgress* progress = FProgress;
    SetHideScriptProgressHook([progress] {
        progress->Hide();
        ReleaseWaitWindow();
    });
}

TScriptDialogServices::~TScriptDialogServices()
{
    SetHideScriptProgressHook(nullptr);
    ReleaseWaitWindow();
    // The display is withdrawn only if it is still this object's, so one set later by someone else
    // stays in place.
    if (FProgress->Display() == &FDisplay)
        FProgress->SetDisplay(nullptr);
    SetScriptDialogs(nullptr);
}
