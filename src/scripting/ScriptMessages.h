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
inline QString FieldNotFound(const QString& fieldName) { return QStringLiteral("Field \"") + fieldName + QStringLiteral("\" not found."); }

// Functions of the script dialogs, which this build does not have yet.
inline QString NotAvailableYet(const QString& name)
{
    return QStringLiteral("\"%1\" is not available yet: the script dialogs are not part of this build").arg(name);
}
// Window functions in a run without the main window (the headless runner, tests).
inline QString NoMainWindow(const QString& name)
{
    return QStringLiteral("\"%1\" needs the main window, and this run has none").arg(name);
}

inline QString DefaultWaitMessage() { return QStringLiteral("Длительная операция ..."); }
inline QString DefaultFolderTitle() { return QStringLiteral("Выберите папку"); }

}  // namespace ScriptText
