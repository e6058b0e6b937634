#pragma once
// The main window without a mouse: print, export, filter, views, operations, refresh and help
// each have keys, and the tool tip of each shows them.

#include <QString>

class QKeySequence;
class TFmain;

// The keys of the main window's functions; called once the actions and bars exist.
void InstallMainWindowKeys(TFmain& window);

// "Печать" with Ctrl+P reads "Печать (Ctrl+P)"; a hint that already names its keys is kept.
QString ToolTipWithKeys(const QString& hint, const QKeySequence& keys);
