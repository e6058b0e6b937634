#pragma once
// The error box: a message with the application title as caption and the error icon.

#include <QString>

// The title error boxes carry: the application title set by the start-up, else the
// application name. It is kept apart from Qt's application display name, which the desktop
// would append to every window title (the main window's caption already is the title).
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
// A modal error box through Dialogs().
void ShowErrorBox(const QString& message);
