#pragma once
// The script dialogs and the progress bar of the main window: scripts of the window's session
// ask through TFMCD, TFInputDialog, TFGridSelect, TFTreeSelect and TFWaitWin, and the session's
// progress holder draws into the status bar's DisplayProgress (panel 1). After every user
// operation, field script and editor-button script the bar is hidden and the wait window
// closed.

#include "exchange/Progress.h"
#include "scripting/ScriptDialogs.h"

#include <QPointer>

#include <memory>

class TFmain;
class TStatusPanels;

class TWindowScriptDialogs : public TScriptDialogs {
public:
    // The windows are centred on owner (the main window); without one they stand alone.
    explicit TWindowScriptDialogs(QWidget* owner) : FOwner(owner) {}

    std::shared_ptr<TMultiFieldDialog> CreateMultiFieldDialog() override;
    bool InputText(const QString& prompt, QString& text) override;
    bool InputInteger(const QString& prompt, int& value) override;
    bool InputFloat(const QString& prompt, float& value) override;
    bool InputDate(const QString& prompt, TDateTime& value) override;
    bool GridSelect(TDataSet& dataSet, const QString& prompt, bool showHeader) override;
    bool TreeSelect(TDataSet& dataSet, const QString& keyField, const QString& parentField, const QString& prompt,
                    const TVariant& rootValue) override;
    void ShowWaitWindow(const QString& message) override;
    void HideWaitWindow() override;

private:
    QPointer<QWidget> FOwner;
};

// What TProgress draws, drawn into the status bar's progress bar.
class TStatusBarProgress : public TProgressDisplay {
public:
    explicit TStatusBarProgress(TStatusPanels* statusBar);
    void ShowBar(int maximum) override;
    void SetPosition(int position) override;
    void HideBar() override;
    void ShowHint(const QString& text) override;
    void ProcessMessages() override;

private:
    QPointer<TStatusPanels> FStatusBar;
};

// Both for the window's session, installed while it lives: the script dialogs, the status-bar
// display of the session's progress holder and the hook that hides them after a script. It goes
// before the data module.
class TScriptDialogServices {
public:
    explicit TScriptDialogServices(TFmain& main);
    ~TScriptDialogServices();
    TScriptDialogServices(const TScriptDialogServices&) = delete;
    TScriptDialogServices& operator=(const TScriptDialogServices&) = delete;

private:
    TWindowScriptDialogs FDialogs;
    TStatusBarProgress FDisplay;
    TProgress* FProgress;
};
