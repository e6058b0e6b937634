#include "CopySchema.h"

#include <QRegularExpression>

namespace DatabaseCopy {

TColumnType KindOf(const TCopyColumn& column)
{
    return ColumnTypeFromDeclaredType(column.DeclaredType);
}

// Letters, digits and _, not starting with a digit: a name the server reads unquoted.
bool IsOrdinaryName(const QString& name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return true;
}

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


// The server's type for a column, from the kind its declared type names. Boolean columns get the
// yesno domain (a small integer, so that statements comparing them with 0 and 1 read alike on
// both engines); counter columns a serial.
QString ServerColumnType(const TCopyColumn& column)
{
    const TColumnType type = KindOf(column);
    if (column.AutoIncrement)
        return type.Kind == TFieldKind::LargeInt ? QStringLiteral("bigserial") : QStringLiteral("serial");
    switch (type.Kind) {
    case TFieldKind::String: {
        const QString lower = column.DeclaredType.trimmed().toLower();
        const bool fixed = lower.startsWith(QLatin1String("char")) || lower.startsWith(QLatin1String("nchar"));
        return (fixed ? QStringLiteral("char(%1)") : QStringLiteral("varchar(%1)")).arg(type.Size > 0 ? type.Size : 255);
    }
    case TFieldKind::Memo: return QStringLiteral("text");
    case TFieldKind::Smallint: return QStringLiteral("smallint");
    case TFieldKind::Integer: return QStringLiteral("integer");
    case TFieldKind::Word: return QStringLiteral("smallint");
    case TFieldKind::LargeInt: return QStringLiteral("bigint");
    case TFieldKind::Boolean: return QStringLiteral("yesno");
    case TFieldKind::Float: {
        const QString lower = column.DeclaredType.trimmed().toLower();
        return lower == QLatin1String("single") || lower == QLatin1String("real") ? QStringLiteral("real")
                                                                                  : QStringLiteral("double precision");
    }
    case TFieldKind::Currency: return QStringLiteral("numeric(19,4)");
    case TFieldKind::Date: return QStringLiteral("date");
    case TFieldKind::Time: return QStringLiteral("time(3)");
    case TFieldKind::DateTime: return QStringLiteral("timestamp(3)");
    case TFieldKind::Blob: return QStringLiteral("bytea");
    case TFieldKind::AutoInc: return QStringLiteral("serial");
    case TFieldKind::Unknown:
    case TFieldKind::Variant: break;
    }
    return QStringLiteral("text");
}

// The declared type in the system's names for a type the server's catalogue reports.
QString DeclaredTypeOfServerType(const QString& serverType)
{
    const QString type = serverType.trimmed().toLower();
    static const QRegularExpression sized(QStringLiteral("^(character varying|character|varchar|char|bpchar)\\s*\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = sized.match(type);
    if (m.hasMatch()) {
        const bool fixed = m.captured(1) != QLatin1String("character varying") && m.captured(1) != QLatin1String("varchar");
        return (fixed ? QStringLiteral("char(%1)") : QStringLiteral("text(%1)")).arg(m.captured(2));
    }
    if (type == QLatin1String("character varying") || type == QLatin1String("varchar"))
        return QStringLiteral("text(255)");
    if (type == QLatin1String("text") || type == QLatin1String("citext"))
        return QStringLiteral("memo");
    if (type == QLatin1String("boolean") || type == QLatin1String("yesno"))
        return QStringLiteral("bit");
    if (type == QLatin1String("bytea"))
        return QStringLiteral("image");
    if (type == QLatin1String("double precision"))
        return QStringLiteral("float");
    if (type == QLatin1String("real"))
        return QStringLiteral("single");
    if (type == QLatin1String("numeric(19,4)") || type == QLatin1String("money"))
        return QStringLiteral("currency");
    if (type.startsWith(QLatin1String("timestamp")))
        return QStringLiteral("datetime");
    if (type.startsWith(QLatin1String("time")))
        return QStringLiteral("time");
    return type;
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

QString QuoteSqliteName(const QString& name)
{
    return TPgLink::QuoteName(name);
}

QString ColumnText(sqlite3_stmt* s, int column)
{
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(s, column)) : QString();
}

}  // namespace DatabaseCopy

QString ServerName(const QString& name)
{
    if (!DatabaseCopy::IsOrdinaryName(name))
        return name;
    // The server folds only the Latin letters of an unquoted name.
    QString folded = name;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

