#pragma once
// The main window without a mouse: every button of its bars (print, export, filter, views,
// operations, refresh, help and about, the editor's position, the view mode, the field editor,
// the record editor's navigator and the field editor's bar) has keys, and its tool tip shows them.
// The navigators' keys work where the focus is in their page.

#include <QString>

class QKeySequence;
class TFmain;

// The keys of the main window's functions; called once the actions and bars exist.
void InstallMainWindowKeys(TFmain& window);

// The keys that open the customisation form of the record editor holding the focus.
QKeySequence RecordEditorCustomizationKeys();

// "Печать" with Ctrl+P reads "Печать (Ctrl+P)"; a hint that already names its keys is kept.
QString ToolTipWithKeys(const QString& hint, const QKeySequence& keys);
