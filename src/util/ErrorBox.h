#pragma once
// The error box: a message with the application title as caption and the error icon.

#include <QString>

// The title error boxes carry: the application's display name (a GUI application's
// applicationDisplayName, else the application name).
QString ApplicationTitle();
// A modal error box through Dialogs().
void ShowErrorBox(const QString& message);
