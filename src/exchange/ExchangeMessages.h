/*
 * Supplies the exchange's message texts from one place, as inline functions so that several source
 * files can include them. Some texts hold %1 and are filled with arg(), while others are
 * beginnings to which the caller appends a name or number. Changing one kind into the other means
 * changing its callers too. The texts contain Cyrillic letters, so the compiler must read the
 * source as UTF-8.
 */
#pragma once
// The texts the exchange shows and logs, in one place. Texts with %1.. are filled with arg().

#include <QString>

namespace ExchangeText {

// Export.
inline QString NoSuchRecipient() { return QStringLiteral("Export error: нет такого адресата:"); }
// Filled with the object's id, since no name is known when its row is missing.
inline QString ObjectNotFound() { return QStringLiteral("Export: Объект %1 не найден"); }
inline QString ObjectWithoutTable() { return QStringLiteral("Таблица для объекта %1 не определена"); }
// Raised when the object's table has no sf_version column.
inline QString TableNotPrepared()
{
    return QStringLiteral("Таблица для объекта %1 не подготовлена для экспорта. Нет нужных полей.");
}
// The blank at the end matters, because the object name is appended directly.
inline QString ExportingObject() { return QStringLiteral("Exporting object "); }
// ExportObject only logs this text and goes on to report the object as unchanged.
inline QString NothingChanged()
{
    return QStringLiteral("После последнего экспорта ничего не изменялось. Экспортировать нечего.");
}
// The number of records read follows the colon directly, as in "Загружено:100".
inline QString Loaded() { return QStringLiteral("Загружено:"); }
inline QString Exported() { return QStringLiteral("Экспортировано %1 записей"); }

// Import.
inline QString ImportingFile() { return QStringLiteral("Импорт фала "); }
inline QString TransactionStart() { return QStringLiteral("Начало транзакции"); }
inline QString TransactionCommit() { return QStringLiteral("Подтверждение транзакции"); }
inline QString TransactionRollback() { return QStringLiteral("Откат транзакции"); }
// Two blanks after the first word and "\n\r" between the lines, as the message has always read.
inline QString ForeignPacket() { return QStringLiteral("Пакет  \"%1\" чужой.\n\rМой номер:%2\n\rПакет предназначен:%3"); }
inline QString DamagedPacket() { return QStringLiteral("Пакет  \"%1\" поврежден"); }
inline QString ImportErrorCaption() { return QStringLiteral("Ошибка импорта"); }
inline QString UnknownSender() { return QStringLiteral("Отправитель не опознан. Номер отправителя:"); }
inline QString ImportNotSupported() { return QStringLiteral("Объект \"%1\" (%2) не поддерживает импорт."); }
inline QString ImportingTable() { return QStringLiteral("Импорт таблицы "); }
inline QString UpdatingHint() { return QStringLiteral("Обновление : "); }
inline QString UpdatingLinksLog() { return QStringLiteral("Обновление ссылок объекта "); }
inline QString UpdatingLinksHint() { return QStringLiteral("Обновление ссылок: "); }
inline QString LookupObjectNotFound() { return QStringLiteral("Не найден Lookup объект "); }

}  // namespace ExchangeText
