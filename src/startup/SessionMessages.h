/*
 * Supplies the session's message texts as templates whose %1 and %2 the caller fills with arg;
 * inline functions let several source files include them.
 */
#pragma once
// The texts of the session: what the user reads when the database cannot be opened.

#include <QString>

namespace SessionMessages {

inline QString ConnectionString() { return QStringLiteral("Provider=SQLite;Data Source=%1"); }
inline QString FileNotFound() { return QStringLiteral("File \"%1\" not found"); }
inline QString NoAccess() { return QStringLiteral("Нет доступа."); }
inline QString NoRole() { return QStringLiteral("Пользователю \"%1\" не присвоена роль."); }
// %1 takes the settings file's path or, when no file was found, the NoSettingsFile text.
inline QString NoPassPhrase()
{
    return QStringLiteral(
        "Не задана парольная фраза файла данных: значение DataFilePassPhrase в секции [GDII] файла настроек (%1)");
}
// Starts in lower case because OpenDatabase places it inside the brackets of NoPassPhrase.
inline QString NoSettingsFile()
{
    return QStringLiteral(
        "файл настроек не найден: задайте его переменной окружения GMD_SETTINGS или положите gmd.ini рядом с программой");
}
inline QString EmptyDataFile() { return QStringLiteral("Файл данных \"%1\" пуст"); }
inline QString NotADatabase() { return QStringLiteral("Файл данных \"%1\" не содержит базы данных"); }
// Concerns the plain database used in place; EmptyDataFile is for the data file that gets decoded.
inline QString EmptyDatabaseFile() { return QStringLiteral("Файл базы данных \"%1\" пуст"); }
inline QString WorkingFolderUnusable() { return QStringLiteral("Папка рабочей копии \"%1\" недоступна: %2"); }
inline QString WorkingFolderNotOwned()
{
    return QStringLiteral("Папка рабочей копии \"%1\" принадлежит другому пользователю: задайте переменной TEMP свою папку");
}
inline QString WorkingFolderWritableByOthers()
{
    return QStringLiteral(
        "В папку рабочей копии \"%1\" могут писать другие пользователи: задайте переменной TEMP папку, доступную только вам");
}
inline QString LeftoverNotRemoved()
{
    return QStringLiteral("Не удаётся удалить файл \"%1\", оставшийся от прежнего запуска: %2");
}
// arg fills by number, not position: the field name goes first into %1 at the end, the type second
// into %2, so ID and Integer give "into type (Integer): ID".
inline QString NullConversion() { return QStringLiteral("Could not convert variant of type (Null) into type (%2): %1"); }
inline QString OutOfRange() { return QStringLiteral("Значение поля \"%1\" вне пределов целого числа: %2"); }

}  // namespace SessionMessages
