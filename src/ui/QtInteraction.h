#pragma once
// The GUI's user interaction: message boxes and input boxes as Qt dialogs, modal over the
// active window. The main program installs one with SetDialogs() once the application exists.

#include "util/UserInteraction.h"

class QWidget;

class TQtInteraction : public TUserInteraction {
public:
    TMsgResult MessageBox(const QString& text, const QString& caption, TMsgIcon icon, TMsgButtons buttons) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
};

// Installs the GUI's services once a QApplication exists: a TQtInteraction as Dialogs(), and
// OpenWithShell over QDesktopServices (local paths and URLs alike).
void InstallQtInteraction();
