/*
 * Translates between declared SQL column types and field kinds, and writes date values as storage
 * text. ColumnTypeFromDeclaredType reads a declaration by its first word, ColumnTypeOfKind writes
 * one from the traits table, and DeclaredTextLength builds on the former to find a text limit. The
 * functions keep no state beyond tables and patterns built on first use.
 */
#include "db/FieldKind.h"

#include "util/DateTime.h"

#include <QHash>
#include <QRegularExpression>

TColumnType ColumnTypeFromDeclaredType(const QString& declaredType)
{
    // Keys must be lower case, because the lookup lower-cases the word it searches for.
    static const QHash<QString, TFieldKind> kinds = {
        {"text", TFieldKind::String},
        {"varchar", TFieldKind::String},
        {"char", TFieldKind::String},
        {"nvarchar", TFieldKind::String},
        {"nchar", TFieldKind::String},
        {"string", TFieldKind::String},
        {"character", TFieldKind::String},
        {"varying", TFieldKind::String},
        {"memo", TFieldKind::Memo},
        {"longtext", TFieldKind::Memo},
        {"ntext", TFieldKind::Memo},
        {"note", TFieldKind::Memo},
        {"longchar", TFieldKind::Memo},
        {"clob", TFieldKind::Memo},
        {"integer", TFieldKind::Integer},
        {"int", TFieldKind::Integer},
        {"long", TFieldKind::Integer},
        {"int4", TFieldKind::Integer},
        {"mediumint", TFieldKind::Integer},
        {"bigint", TFieldKind::LargeInt},
        {"int8", TFieldKind::LargeInt},
        {"smallint", TFieldKind::Smallint},
        {"short", TFieldKind::Smallint},
        {"int2", TFieldKind::Smallint},
        {"byte", TFieldKind::Word},
        {"tinyint", TFieldKind::Word},
        {"float", TFieldKind::Float},
        {"double", TFieldKind::Float},
        {"real", TFieldKind::Float},
        {"single", TFieldKind::Float},
        {"numeric", TFieldKind::Float},
        {"decimal", TFieldKind::Float},
        {"number", TFieldKind::Float},
        {"currency", TFieldKind::Currency},
        {"money", TFieldKind::Currency},
        {"datetime", TFieldKind::DateTime},
        {"timestamp", TFieldKind::DateTime},
        {"date", TFieldKind::Date},
        {"time", TFieldKind::Time},
        {"bit", TFieldKind::Boolean},
        {"boolean", TFieldKind::Boolean},
        {"yesno", TFieldKind::Boolean},
        {"logical", TFieldKind::Boolean},
        {"bool", TFieldKind::Boolean},
        {"image", TFieldKind::Blob},
        {"blob", TFieldKind::Blob},
        {"longbinary", TFieldKind::Blob},
        {"binary", TFieldKind::Blob},
        {"varbinary", TFieldKind::Blob},
        {"oleobject", TFieldKind::Blob},
        {"general", TFieldKind::Blob},
        {"counter", TFieldKind::AutoInc},
        {"autoincrement", TFieldKind::AutoInc},
        {"autoinc", TFieldKind::AutoInc},
        {"identity", TFieldKind::AutoInc},
    };
    // "double precision", "character varying(20)", "nvarchar (10)": the first word names the kind,
    // a number in parentheses gives the size.
    static const QRegularExpression form(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)[^(]*(?:\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\))?"));
    TColumnType result;
    QRegularExpressionMatch m = form.match(declaredType);
    if (!m.hasMatch())
        return result;
    auto it = kinds.constFind(m.captured(1).toLower());
    // An unlisted name, like an empty declaration above, leaves the defaults: Variant with size 0.
    if (it == kinds.constEnd())
        return result;
    result.Kind = *it;
    if (result.Kind == TFieldKind::String) {
        bool ok = false;
        int size = m.captured(2).toInt(&ok);
        // "varchar", "varchar(0)" and a number too large for int all get 255. Numbers after other
        // kinds are dropped: "decimal(10, 2)" is Float with size 0.
        result.Size = ok && size > 0 ? size : 255;
    }
    return result;
}

QString ColumnTypeOfKind(TFieldKind kind, int size)
{
    // Each FileSqlType in the traits table except Unknown's is read back by
    // ColumnTypeFromDeclaredType as the same kind; keep the two tables in step. The size is used
    // for String alone: 50 gives "varchar(50)".
    const QString type = QString::fromLatin1(FieldKindTraits(kind).FileSqlType);
    return kind == TFieldKind::String ? type + u'(' + QString::number(size) + u')' : type;
}

QString StoredDateText(double value, TFieldKind kind)
{
    switch (FieldKindTraits(kind).DateText) {
    case TKindDateText::Date: return DecodeDate(value).toString(Qt::ISODate);
    case TKindDateText::Time: {
        const QTime time = DecodeTime(value);
        // Milliseconds are written only when present: "08:30:00", but "08:30:00.250" for a quarter
        // second more.
        return time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    case TKindDateText::DateTime:
    case TKindDateText::None: break;
    }
    return DateTimeToIso(value);
}

int DeclaredTextLength(const QString& declaredType)
{
    // The kind is checked first so that "decimal(10)" gives 0 and not 10. "varchar" also gives 0,
    // meaning no limit, where ColumnTypeFromDeclaredType would supply 255.
    const TColumnType type = ColumnTypeFromDeclaredType(declaredType);
    if (type.Kind != TFieldKind::String)
        return 0;
    static const QRegularExpression length(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const QRegularExpressionMatch m = length.match(declaredType);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}
