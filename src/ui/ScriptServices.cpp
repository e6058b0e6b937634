#include "ui/ScriptServices.h"

#include "scripting/ScriptHost.h"
#include "scripting/ScriptWindow.h"
#include "ui/ScriptStopWindow.h"
#include "ui/Umain.h"
#include "ui/WindowScriptDialogs.h"
#include "ui/widgets/StatusPanels.h"

#include <QFileDialog>
#include <QPointer>

namespace {
const QString kCreateFuncList = QStringLiteral("ActionCreateFuncList");
const QString kIncFromFile = QStringLiteral("ActionIncFromFile");
}

std::vector<std::shared_ptr<void>> CreateScriptServices(TFmain& main, TDM& dm)
{
    auto host = std::make_shared<TScriptSession>(dm);
    QPointer<TFmain> window(&main);
    // Two seconds into a script run the window offers to stop it.
    auto stopWindow = std::make_shared<TScriptStopWindow>(&main);
    host->SetStopControl(stopWindow.get());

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

    TScriptSession* raw = host.get();
    MainWindowHooks().Actions.insert(kCreateFuncList, [raw](TFmain&) { raw->ActionCreateFuncListExecute(); });
    MainWindowHooks().Actions.insert(kIncFromFile, [raw](TFmain&) { raw->ActionIncFromFileExecute(); });

    // Released first (services go last in, first out): the window services and the action
    // handlers must not outlive the host they call.
    std::shared_ptr<void> unhook(nullptr, [raw](void*) {
        MainWindowHooks().Actions.remove(kCreateFuncList);
        MainWindowHooks().Actions.remove(kIncFromFile);
        SetScriptWindow({});
        raw->SetStopControl(nullptr);
    });
    // The dialogs go first of all: a wait window still shown closes before the host goes.
    return {host, stopWindow, unhook, CreateScriptDialogServices(main)};
}
