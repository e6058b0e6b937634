#include "ui/ScriptServices.h"

#include "scripting/ScriptHost.h"
#include "ui/ScriptStopWindow.h"
#include "ui/WindowScriptDialogs.h"
#include "widgets/StatusPanels.h"

#include <QFileDialog>

TScriptServices::TScriptServices(TFmain& main, TDM& dm) : FWindow(&main), FHost(std::make_unique<TScriptSession>(dm))
{
    // Two seconds into a script run the window offers to stop it.
    FStopWindow = std::make_unique<TScriptStopWindow>(&main);
    FHost->SetStopControl(FStopWindow.get());
    SetScriptWindow(this);
    FDialogs = std::make_unique<TScriptDialogServices>(main);
}

TScriptServices::~TScriptServices()
{
    // The dialogs go first of all: a wait window still shown closes before the host goes. The
    // window services and the stop window must not outlive the host they call.
    FDialogs.reset();
    if (ScriptWindow() == this)
        SetScriptWindow(nullptr);
    FHost->SetStopControl(nullptr);
    FStopWindow.reset();
    FHost.reset();
}

QString TScriptServices::CurrentBizObject() const { return FWindow ? FWindow->ActiveLevelName() : QString(); }

void TScriptServices::ShowObject(const QString& objectName, const QString& extCaption)
{
    if (FWindow)
        FWindow->OpenObjectView(objectName, extCaption);
}

void TScriptServices::SetStatusText(const QString& text)
{
    if (FWindow && FWindow->SBar())
        FWindow->SBar()->SetHintText(text);
}

std::optional<QString> TScriptServices::SelectFolder(const QString& title, const QString& path)
{
    const QString folder = QFileDialog::getExistingDirectory(FWindow, title, path);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}
