/*
 * Supplies the wording for errors raised by the data layer, such as those TDataSet throws as
 * EDatabaseError. The functions are inline and hold no state, so several source files can include
 * them. A text with %1, %2 and so on is a template whose places the caller fills through
 * QString::arg, so changing their number or meaning means changing the callers too. Texts without
 * places are used directly.
 */
#pragma once
// The data access layer's own message texts, shown to users as they stand.

#include <QString>

namespace DbMessages {
inline QString FieldNotFound() { return QStringLiteral("Поле '%1' не найдено"); }
inline QString NotEditing() { return QStringLiteral("Набор данных не находится в режиме редактирования или вставки"); }
inline QString FieldRequired() { return QStringLiteral("Поле '%1' должно иметь значение"); }
inline QString DataSetReadOnly() { return QStringLiteral("Невозможно изменить набор данных только для чтения"); }
inline QString FieldReadOnly() { return QStringLiteral("Поле '%1' не может быть изменено"); }
inline QString DataSetClosed() { return QStringLiteral("Невозможно выполнить эту операцию на закрытом наборе данных"); }
inline QString DataSetOpen() { return QStringLiteral("Невозможно выполнить эту операцию на открытом наборе данных"); }
inline QString DataSetEmpty() { return QStringLiteral("Невозможно выполнить эту операцию на пустом наборе данных"); }
// Execute raises this when the statement has no columns, and also when the text holds nothing but
// comments.
inline QString NoResultSet() { return QStringLiteral("Команда не возвращает набор записей"); }
// Execute checks this before the command text, so a data set lacking both reports the connection.
inline QString NoConnection() { return QStringLiteral("Отсутствует соединение с базой данных"); }
inline QString ParamNotFound() { return QStringLiteral("Параметр '%1' не найден"); }
inline QString Timeout() { return QStringLiteral("Истекло время ожидания выполнения запроса"); }
inline QString TransactionActive() { return QStringLiteral("Транзакция уже начата"); }
inline QString NoTransaction() { return QStringLiteral("Нет активной транзакции"); }
// Used for a null key and for a write that matches no row where no version is kept.
inline QString RowNotFound()
{
    return QStringLiteral("Не удается найти строку для обновления: значения могли измениться после последнего чтения");
}
// The table, the key column and its value name the record.
inline QString RecordChanged() { return QStringLiteral("%1 %2=%3: the record was changed by another user"); }
inline QString BadConnectionString() { return QStringLiteral("Неверная строка подключения: \"%1\""); }
inline QString UnknownProvider() { return QStringLiteral("Поставщик \"%1\" не поддерживается"); }
inline QString InvalidBookmark() { return QStringLiteral("Закладка указывает на несуществующую запись"); }
// The places are the value, the field, and the lowest and highest values allowed.
inline QString FieldValueOutOfRange()
{
    return QStringLiteral("%1 не является допустимым значением для поля '%2'. Допустимый диапазон: от %3 до %4");
}
// The field comes first, then the actual length and the limit.
inline QString TextTooLong()
{
    return QStringLiteral("Текст поля '%1' длиннее допустимого: %2 символов, а поле вмещает не больше %3");
}
// Here the value is %1 and the field %2, the reverse of a text that starts with the field.
inline QString InvalidFieldValue() { return QStringLiteral("'%1' не является допустимым значением для поля '%2'"); }
inline QString NoCommandText() { return QStringLiteral("Не задан текст команды"); }
inline QString KeyFieldsMismatch() { return QStringLiteral("Число ключевых полей не совпадает с числом значений"); }
}  // namespace DbMessages
