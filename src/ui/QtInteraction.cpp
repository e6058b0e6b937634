/*
 * Implements the program's message boxes, text prompts and file opening with Qt dialogs and
 * desktop services. InstallQtInteraction registers them with SetDialogs and SetShellOpener, so it
 * has to run before code that relies on them. A message box translates the program's button set to
 * Qt's, and translates the pressed button back afterwards.
 */
#include "ui/QtInteraction.h"

#include "util/Shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QInputDialog>
#include <QMessageBox>

namespace {
QMessageBox::Icon IconOf(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::None: return QMessageBox::NoIcon;
    case TMsgIcon::Information: return QMessageBox::Information;
    case TMsgIcon::Warning: return QMessageBox::Warning;
    case TMsgIcon::Error: return QMessageBox::Critical;
    case TMsgIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The default button answers Enter and the escape button answers Esc. Where a set has a No or
// Cancel, that is the escape choice, so dismissing the box never confirms anything.
struct TButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton;
};

TButtonSet ButtonsOf(TMsgButtons buttons)
{
    switch (buttons) {
    case TMsgButtons::Ok: return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
    case TMsgButtons::OkCancel: return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel};
    case TMsgButtons::YesNo: return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No};
    case TMsgButtons::YesNoCancel:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::Cancel};
    }
    return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
}

// Needs the button set as well as the button, since the fallback depends on it: an unknown code
// gives No for YesNo but Cancel for YesNoCancel.
TMsgResult ResultOf(int button, TMsgButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok: return TMsgResult::Ok;
    case QMessageBox::Yes: return TMsgResult::Yes;
    case QMessageBox::No: return TMsgResult::No;
    case QMessageBox::Cancel: return TMsgResult::Cancel;
    default:
        // A box closed by the window manager counts as its escape choice.
        return buttons == TMsgButtons::Ok ? TMsgResult::Ok : buttons == TMsgButtons::YesNo ? TMsgResult::No : TMsgResult::Cancel;
    }
}
}  // namespace

TMsgResult TQtInteraction::MessageBox(const QString& text, const QString& caption, TMsgIcon icon, TMsgButtons buttons)
{
    const TButtonSet set = ButtonsOf(buttons);
    // Texts keep their line breaks as the system writes them ("\r", "\r\n"); the box breaks on "\n".
    QString shown = text;
    // The pair must be replaced first; otherwise "\r\n" would turn into two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(IconOf(icon), caption, shown, set.buttons, QApplication::activeWindow());
    box.setDefaultButton(set.defaultButton);
    box.setEscapeButton(set.escapeButton);
    return ResultOf(box.exec(), buttons);
}

// The caller's value is the initial text and changes only on confirmation, so after a cancel it
// still holds what was passed in.
bool TQtInteraction::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    bool confirmed = false;
    const QString edited =
        QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, value, &confirmed);
    if (confirmed)
        value = edited;
    return confirmed;
}

namespace {
// An existing path is tested first, so a drive letter's colon doesn't make it a URL. A name
// without a colon, such as "help.chm", is resolved against the current folder even if no such file
// exists.
bool OpenWithDesktopServices(const QString& file, const QString&, TShowMode)
{
    // A path that names a file opens as that file; anything else is taken as a URL the user
    // gave ("https://...", "mailto:..."); parameters have no meaning for a document's handler.
    const QUrl url = QFileInfo::exists(file) || !file.contains(QLatin1Char(':'))
                         ? QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())
                         : QUrl(file, QUrl::StrictMode);
    return url.isValid() && QDesktopServices::openUrl(url);
}
}  // namespace

void InstallQtInteraction()
{
    // Static because its address is handed out and must stay valid after this function returns.
    // Calling the function again installs the same object.
    static TQtInteraction interaction;
    SetDialogs(&interaction);
    SetShellOpener(&OpenWithDesktopServices);
}
