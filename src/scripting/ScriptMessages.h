#pragma once
// The texts the script host and the script units show or raise.

#include <QString>

namespace ScriptText {

// The plain box of a PASCAL program that did not compile; the messages follow, each after "\r".
inline QString CompileErrorCaption() { return QStringLiteral("Ошибка компиляции скрипта:"); }
// The error box of a run that ended with messages.
inline QString RuntimeError(const QString& entryName, const QString& joinedMessages)
{
    return QStringLiteral("Function \"") + entryName + QStringLiteral("\"\n\r") + QStringLiteral("Script runtime error:")
           + joinedMessages;
}
// A run whose messages contain this ended by Abort: the silent refusal.
inline QString AbortMarker() { return QStringLiteral("Operation aborted"); }
inline QString NoIncludeTable() { return QStringLiteral("Нет таблицы \"tavro_inc\""); }

inline QString FieldNotFoundInObject(const QString& fieldName, const QString& objectName)
{
    return QStringLiteral("Field \"%1\" in object \"%2\" not found.").arg(fieldName, objectName);
}
inline QString FieldNotFound(const QString& fieldName)
{
    return QStringLiteral("Field \"") + fieldName + QStringLiteral("\" not found.");
}

// A dialog that needs an answer in a run without anyone to give it (batch runs, tests, the
// headless runner reading no terminal).
inline QString NoUserInterface(const QString& name)
{
    return QStringLiteral("\"%1\" needs an answer from the user, and this run has no user interface").arg(name);
}
// The selections' refusals.
inline QString NoDataSet() { return QStringLiteral("Данные не установлены!"); }
inline QString KeyFieldNotFound() { return QStringLiteral("Field ID not found"); }
inline QString ParentFieldNotFound(const QString& upperCasedName)
{
    return QStringLiteral("ParentField \"%1\" not found").arg(upperCasedName);
}
// A row index below 0 in the multi-field dialog.
inline QString RowIndexError() { return QStringLiteral("Index error"); }
// Window functions in a run without the main window (the headless runner, tests).
inline QString NoMainWindow(const QString& name)
{
    return QStringLiteral("\"%1\" needs the main window, and this run has none").arg(name);
}

// Run of unit "Shell" with a document while the desktop has no opener for documents.
inline QString NoDocumentOpener(const QString& document)
{
    return QStringLiteral("\"%1\" не открыт: не установлена программа открытия документов (xdg-open)").arg(document);
}

inline QString DefaultWaitMessage() { return QStringLiteral("Длительная операция ..."); }
inline QString DefaultFolderTitle() { return QStringLiteral("Выберите папку"); }

}  // namespace ScriptText
