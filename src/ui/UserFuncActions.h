#pragma once
// The window's side of the session's user-function actions (startup/UserFuncAction.h): the
// QAction the navigation bar, the tool bars, the operations menu and the keys use. It is made on
// first use as a child of the action, so it goes with it, and triggering it runs the action.

#include <QKeySequence>
#include <QString>

class QAction;
class TBOUserFuncAction;

// The QAction of the action, with its caption, hints, name and key combination.
QAction& WindowAction(TBOUserFuncAction& action);
// The user-function action a QAction stands for; nullptr for any other action.
TBOUserFuncAction* UserFuncActionOf(const QAction* action);

// A key combination in its usual text form ("Ctrl+F5", "Shift+Ctrl+F12", "Ctrl+PgDn"); a text
// that names no single combination gives none.
QKeySequence ShortCutFromText(const QString& text);
