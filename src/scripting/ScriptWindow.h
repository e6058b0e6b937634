#pragma once
// What scripts ask of the main window: the current object, showing an object, the status text
// and the folder dialog. The main window fills these hooks; without them (the headless runner,
// tests) CurrentBizObject answers the empty text, StatusText goes nowhere, and ShowObject and
// SelectFolder fail with a message that there is no window.

#include <QString>

#include <functional>
#include <optional>

struct TScriptWindow {
    // The object name of the active tab of the main grid; empty when no tab is open.
    std::function<QString()> CurrentBizObject;
    // Opens or re-activates the object's tab.
    std::function<void(const QString& objectName, const QString& extCaption)> ShowObject;
    // Sets the first panel of the status bar.
    std::function<void(const QString& text)> SetStatusText;
    // The chosen folder, or no value when the user cancelled.
    std::function<std::optional<QString>(const QString& title, const QString& path)> SelectFolder;
};

// The hooks in force; an installed set replaces the previous one, an empty set removes them.
const TScriptWindow& ScriptWindow();
void SetScriptWindow(TScriptWindow window);
