#pragma once
// The parts the selection dialogs share: the prompt strip above their list and the Ok / Cancel
// strip below it.

class QDialog;
class QLabel;
class QPushButton;
class QString;
class QVBoxLayout;
class QWidget;

// A strip named panelName of at least minimumHeight holding a word-wrapped plain-text label
// ("cxLabel1"), added to layout; returns the label.
QLabel* AddPromptStrip(QDialog& dialog, QVBoxLayout& layout, const QString& panelName, int minimumHeight);

// The list of a selection dialog says the prompt above it (the window's title when there is
// none), as a field says its label.
void NameListByPrompt(QWidget& list, const QString& prompt, const QDialog& dialog);

struct TOkCancelButtons {
    QPushButton* Ok;      // "btnOk", the default button, accepts the dialog
    QPushButton* Cancel;  // "btnCancel", rejects it
};
// The strip of the two buttons at the right, named panelName, added to layout.
TOkCancelButtons AddOkCancelStrip(QDialog& dialog, QVBoxLayout& layout, const QString& panelName);
