/*
 * Turns a script control error into message text and shows it in a box with a fixed caption; the
 * text can also be had without opening the box.
 */
#include "jscript/ScriptError.h"

#include "util/UserInteraction.h"

QString ScriptControlErrorText(const TScriptError& error)
{
    // A line of 0, meaning not known, is still printed.
    QString text =
        QStringLiteral("Источник ошибки: ") + error.Source + QStringLiteral("\r№ строки: ") + QString::number(error.Line);
    if (!error.Text.isEmpty())
        text += QStringLiteral("\rТекст: ") + error.Text;
    text += QStringLiteral("\rОписание: ") + error.Description;
    return text;
}

QString ScriptControlErrorCaption() { return QStringLiteral("Ошибка выполнения команды"); }

void ShowScriptControlError(const TScriptError& error)
{
    Dialogs().MessageBox(ScriptControlErrorText(error), ScriptControlErrorCaption(), TMsgIcon::Error, TMsgButtons::Ok);
}
