#include "ui/ScriptServices.h"

#include "scripting/ScriptHost.h"
#include "scripting/ScriptWindow.h"
#include "ui/ScriptStopWindow.h"
#include "ui/Umain.h"
#include "ui/WindowScriptDialogs.h"
#include "ui/widgets/StatusPanels.h"

#include <QFileDialog>
#include <QPointer>

TScriptServices::TScriptServices(TFmain& main, TDM& dm) : FHost(std::make_unique<TScriptSession>(dm))
{
    QPointer<TFmain> window(&main);
    // Two seconds into a script run the window offers to stop it.
    FStopWindow = std::make_unique<TScriptStopWindow>(&main);
    FHost->SetStopControl(FStopWindow.get());

    TScriptWindow services;
    services.CurrentBizObject = [window] { return window ? window->ActiveLevelName() : QString(); };
    services.ShowObject = [window](const QString& objectName, const QString& extraCaption) {
        if (window)
            window->OpenObjectView(objectName, extraCaption);
    };
    services.SetStatusText = [window](const QString& text) {
        if (window && window->SBar())
            window->SBar()->SetHintText(text);
    };
    services.SelectFolder = [window](const QString& title, const QString& path) -> std::optional<QString> {
        const QString folder = QFileDialog::getExistingDirectory(window, title, path);
        if (folder.isEmpty())
            return std::nullopt;
        return folder;
    };
    SetScriptWindow(std::move(services));
    FDialogs = std::make_unique<TScriptDialogServices>(main);
}

TScriptServices::~TScriptServices()
{
    // The dialogs go first of all: a wait window still shown closes before the host goes. The
    // window services and the stop window must not outlive the host they call.
    FDialogs.reset();
    SetScriptWindow({});
    FHost->SetStopControl(nullptr);
    FStopWindow.reset();
    FHost.reset();
}
