#pragma once
// The script host of a session in the program and what it needs of the window: scripts of every
// language run, reach the window through the script window services (the active object,
// ShowObject, StatusText, folder choice), ask through the window's script dialogs, and are offered
// a stop two seconds into a run. The main window makes them before the session opens and lets
// them go before the data module.

#include "scripting/ScriptWindow.h"
#include "ui/Umain.h"

#include <QPointer>

#include <memory>

class TDM;
class TScriptDialogServices;
class TScriptSession;
class TScriptStopWindow;

class TScriptServices : public TScriptWindow {
public:
    TScriptServices(TFmain& main, TDM& dm);
    ~TScriptServices() override;
    TScriptServices(const TScriptServices&) = delete;
    TScriptServices& operator=(const TScriptServices&) = delete;

    TScriptSession& Host() const { return *FHost; }

    // What scripts ask of the window: its active level, opening an object (as a navigation item
    // does), the status bar's hint, the folder dialog.
    QString CurrentBizObject() const override;
    void ShowObject(const QString& objectName, const QString& extCaption) override;
    void SetStatusText(const QString& text) override;
    std::optional<QString> SelectFolder(const QString& title, const QString& path) override;

private:
    QPointer<TFmain> FWindow;
    std::unique_ptr<TScriptSession> FHost;
    std::unique_ptr<TScriptStopWindow> FStopWindow;
    std::unique_ptr<TScriptDialogServices> FDialogs;
};
