#pragma once
// The texts of the session: what the user reads when the database cannot be opened.

#include <QString>

namespace SessionMessages {

inline QString ConnectionString() { return QStringLiteral("Provider=SQLite;Data Source=%1"); }
inline QString FileNotFound() { return QStringLiteral("File \"%1\" not found"); }
inline QString NoAccess() { return QStringLiteral("Нет доступа."); }
inline QString NoRole() { return QStringLiteral("Пользователю \"%1\" не присвоена роль."); }
inline QString NoPassPhrase()
{
    return QStringLiteral("Не задана парольная фраза файла данных: значение DataFilePassPhrase в секции [GDII] файла настроек (%1)");
}
inline QString NoSettingsFile()
{
    return QStringLiteral("файл настроек не найден: задайте его переменной окружения GMD_SETTINGS или положите gmd.ini рядом с программой");
}
inline QString NullConversion() { return QStringLiteral("Could not convert variant of type (Null) into type (%2): %1"); }
inline QString OutOfRange() { return QStringLiteral("Значение поля \"%1\" вне пределов целого числа: %2"); }

}  // namespace SessionMessages
