#include "CopySchema.h"

#include "db/SqlDialect.h"

#include <QRegularExpression>

namespace DatabaseCopy {

TColumnType KindOf(const TCopyColumn& column) { return ColumnTypeFromDeclaredType(column.DeclaredType); }

// Letters, digits and _, not starting with a digit: a name the server reads unquoted.
bool IsOrdinaryName(const QString& name) { return TSqlDialect::IsPlainName(name); }

// A default both engines read alike: a number, a quoted text, NULL or the current date and time.
// The server shows its defaults with a cast ("'abc'::character varying", "(-1)"); the cast and
// the brackets go.
QString PlainDefault(QString text)
{
    text = text.trimmed();
    static const QRegularExpression cast(QStringLiteral("^(.*?)::[a-z_][a-z0-9_ ]*(\\([0-9, ]*\\))?(\\[\\])?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (;;) {
        QRegularExpressionMatch m = cast.match(text);
        if (m.hasMatch() && !m.captured(1).isEmpty()) {
            text = m.captured(1).trimmed();
            continue;
        }
        if (text.size() >= 2 && text.startsWith(u'(') && text.endsWith(u')')) {
            text = text.mid(1, text.size() - 2).trimmed();
            continue;
        }
        break;
    }
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?$"));
    static const QRegularExpression quoted(QStringLiteral("^'([^']|'')*'$"));
    static const QRegularExpression keyword(QStringLiteral("^(null|current_timestamp|current_date|current_time)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (number.match(text).hasMatch() || quoted.match(text).hasMatch() || keyword.match(text).hasMatch())
        return text;
    return {};
}

// The server's type for a column: the dialect's type for the kind its declared type names, as
// the field editor's table definitions get it; a fixed-width text keeps its fixed width, as the
// dialect's translation of a table definition keeps it, and a counter column is a serial.
QString ServerColumnType(const TCopyColumn& column)
{
    const TColumnType type = KindOf(column);
    if (column.AutoIncrement)
        return type.Kind == TFieldKind::LargeInt ? QStringLiteral("bigserial") : QStringLiteral("serial");
    const QString lower = column.DeclaredType.trimmed().toLower();
    if (type.Kind == TFieldKind::String && (lower.startsWith(QLatin1String("char")) || lower.startsWith(QLatin1String("nchar"))))
        return QStringLiteral("char(%1)").arg(type.Size > 0 ? type.Size : 1);
    return TSqlDialect::PostgreSql().ColumnTypeName(type.Kind, type.Size);
}

QString IndexDefinition(const TCopyIndex& index, const QString& table, const std::function<QString(const QString&)>& name)
{
    QStringList columns;
    for (const QString& column : index.Columns)
        columns << TPgLink::QuoteName(name(column));
    return QStringLiteral("create %1index %2 on %3 (%4)")
        .arg(index.Unique ? QStringLiteral("unique ") : QString(), TPgLink::QuoteName(name(index.Name)),
             TPgLink::QuoteName(name(table)), columns.join(QStringLiteral(", ")));
}

[[noreturn]] void RaiseSqlite(sqlite3* db, const QString& path, const QString& context)
{
    throw EDatabaseError(QStringLiteral("%1 (%2): %3").arg(context, path, QString::fromUtf8(sqlite3_errmsg(db))));
}

QString QuoteSqliteName(const QString& name) { return TPgLink::QuoteName(name); }

QString ColumnText(sqlite3_stmt* s, int column)
{
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(s, column)) : QString();
}

}  // namespace DatabaseCopy

// The same rule as the data layer's, so that the program's statements find what the copy made.
QString ServerName(const QString& name) { return TSqlDialect::ServerName(name); }
