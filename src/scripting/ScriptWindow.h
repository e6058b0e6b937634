#pragma once
// What scripts ask of the main window: the current object, showing an object, the status text
// and the folder dialog. The window's script services implement it and install it for the
// length of the session; without one (the headless runner, tests) CurrentBizObject answers the
// empty text, StatusText goes nowhere, and ShowObject and SelectFolder fail with a message that
// there is no window.

#include <QString>

#include <optional>

class TScriptWindow {
public:
    virtual ~TScriptWindow() = default;
    // The object name of the active tab of the main grid; empty when no tab is open.
    virtual QString CurrentBizObject() const = 0;
    // Opens or re-activates the object's tab.
    virtual void ShowObject(const QString& objectName, const QString& extCaption) = 0;
    // Sets the first panel of the status bar.
    virtual void SetStatusText(const QString& text) = 0;
    // The chosen folder, or no value when the user cancelled.
    virtual std::optional<QString> SelectFolder(const QString& title, const QString& path) = 0;
};

// The window in force, nullptr for none; the installer keeps it alive while installed and
// removes it (nullptr) before it goes.
TScriptWindow* ScriptWindow();
void SetScriptWindow(TScriptWindow* window);
