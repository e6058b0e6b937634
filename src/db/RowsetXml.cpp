// TDataSet::SaveToFile and LoadFromFile: the rowset XML form (see RowsetXml.h).

#include "db/RowsetXml.h"
#include "db/DataSet.h"
#include "db/RowSet.h"
#include "util/Exceptions.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cctype>
#include <cmath>

namespace {

// Both directions match on these namespace URIs. The writer binds them to the prefixes s, dt, rs
// and z on the root element, while the reader compares URIs and ignores prefixes, so a file that
// uses other prefixes still loads.
const QString kSchema = QString::fromLatin1(RowsetXml::SchemaNamespace);
const QString kDataType = QString::fromLatin1(RowsetXml::DataTypeNamespace);
const QString kRowset = QString::fromLatin1(RowsetXml::RowsetNamespace);
const QString kRow = QString::fromLatin1(RowsetXml::RowNamespace);

// Decides whether a column name can serve unchanged as the attribute name on each row element.
// Names with a space, a leading digit or a leading "xml" in any case are refused: "Unit price" and
// "2nd" fail, "Unit_price" passes. An empty name is refused before name[0] is touched.
bool IsXmlName(const QString& name)
{
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_'))
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'))
            return false;
    return !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

QString NumberText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

// Writes milliseconds only when there are some: half past eight gives "08:30:00", a quarter second
// later "08:30:00.250". Date and Time kinds keep just their own half of the value; other kinds get
// both halves joined by "T".
QString DateTimeText(TFieldKind kind, double value)
{
    QDateTime dt = DecodeDateTime(value);
    if (kind == TFieldKind::Date)
        return dt.date().toString(Qt::ISODate);
    const QString timeForm = dt.time().msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss");
    if (kind == TFieldKind::Time)
        return dt.time().toString(timeForm);
    return dt.date().toString(Qt::ISODate) + u'T' + dt.time().toString(timeForm);
}

// What the schema says about one column. A null DbType or a zero Precision means that the
// attribute is left out.
struct TXmlType {
    const char* Type;
    const char* DbType;
    int MaxLength;
    int Precision;
    bool Long;
};

// The pairs chosen here must lead back to the same kind through KindOfXmlType. Memo and String
// share "string" and are told apart by Long; Currency and LargeInt share "i8" and are told apart
// by DbType; AutoInc shares "int" with Integer and is restored from the separate autoincrement
// attribute. Only String uses the size, with 255 standing in when none is known.
TXmlType XmlTypeOf(TFieldKind kind, int size)
{
    switch (kind) {
    case TFieldKind::String: return {"string", nullptr, size > 0 ? size : 255, 0, false};
    case TFieldKind::Memo: return {"string", nullptr, 536870910, 0, true};
    case TFieldKind::Smallint: return {"i2", nullptr, 2, 5, false};
    case TFieldKind::Word: return {"ui1", nullptr, 1, 3, false};
    case TFieldKind::Integer:
    case TFieldKind::AutoInc: return {"int", nullptr, 4, 10, false};
    case TFieldKind::LargeInt: return {"i8", nullptr, 8, 19, false};
    case TFieldKind::Float: return {"float", nullptr, 8, 15, false};
    case TFieldKind::Currency: return {"i8", "currency", 8, 19, false};
    case TFieldKind::Boolean: return {"boolean", nullptr, 2, 0, false};
    case TFieldKind::Date: return {"date", nullptr, 6, 0, false};
    case TFieldKind::Time: return {"time", nullptr, 6, 0, false};
    case TFieldKind::DateTime: return {"dateTime", "variantdate", 16, 0, false};
    case TFieldKind::Blob: return {"bin.hex", nullptr, 1073741823, 0, true};
    default: return {"string", nullptr, 536870910, 0, true};
    }
}

// Accepts more type names than XmlTypeOf writes, compared without regard to case. The second
// member of the result is the size, nonzero only for text of bounded length.
TColumnType KindOfXmlType(const QString& type, const QString& dbType, int maxLength, bool isLong)
{
    const QString t = type.toLower();
    if (t == QLatin1String("string") || t == QLatin1String("uuid") || t == QLatin1String("char")) {
        // Text without a usable length becomes a Memo. A maxLength of 50 gives String of size 50,
        // while a missing one arrives as 0 and gives Memo, as do the long flag and anything above
        // 65535.
        if (isLong || maxLength <= 0 || maxLength > 65535)
            return {TFieldKind::Memo, 0};
        return {TFieldKind::String, maxLength};
    }
    if (t == QLatin1String("int") || t == QLatin1String("i4"))
        return {TFieldKind::Integer, 0};
    if (t == QLatin1String("i2"))
        return {TFieldKind::Smallint, 0};
    if (t == QLatin1String("ui1") || t == QLatin1String("i1") || t == QLatin1String("ui2"))
        return {TFieldKind::Word, 0};
    if (t == QLatin1String("i8"))
        return {dbType.compare(QLatin1String("currency"), Qt::CaseInsensitive) == 0 ? TFieldKind::Currency : TFieldKind::LargeInt,
                0};
    // An unsigned 32-bit value can reach 4294967295, beyond a signed 32-bit integer, hence the
    // 64-bit kind.
    if (t == QLatin1String("ui4") || t == QLatin1String("ui8"))
        return {TFieldKind::LargeInt, 0};
    if (t == QLatin1String("float") || t == QLatin1String("r8") || t == QLatin1String("r4") || t == QLatin1String("number")
        || t == QLatin1String("fixed.14.4"))
        return {dbType.compare(QLatin1String("currency"), Qt::CaseInsensitive) == 0 ? TFieldKind::Currency : TFieldKind::Float,
                0};
    if (t == QLatin1String("boolean"))
        return {TFieldKind::Boolean, 0};
    if (t == QLatin1String("date"))
        return {TFieldKind::Date, 0};
    if (t == QLatin1String("time") || t == QLatin1String("time.tz"))
        return {TFieldKind::Time, 0};
    // The name was lowered above, so this matches the "dateTime" that XmlTypeOf writes as well as
    // variants with a suffix.
    if (t.startsWith(QLatin1String("datetime")))
        return {TFieldKind::DateTime, 0};
    if (t.startsWith(QLatin1String("bin.")))
        return {TFieldKind::Blob, 0};
    // An unknown type is no error: the column is kept as text of unlimited length and its values
    // are taken over as they stand.
    return {TFieldKind::Memo, 0};
}

// A column whose type the statement did not declare is saved by the values it holds.
TFieldKind SavedKind(const TRowSet& rows, int column)
{
    const TColumnInfo& info = rows.Columns[column];
    if (info.Kind != TFieldKind::Variant)
        return info.Kind;
    // Nulls do not count as evidence. The values 1, null, 7 give LargeInt; 1 and 2.5 give Float;
    // one value that is not numeric turns the column into Memo, as does a column holding nothing
    // but nulls. Each undeclared column costs a full pass that decodes every row.
    bool allIntegers = true, allNumbers = true, any = false;
    TVariantArray values;
    for (const TRecord& record : rows.Rows) {
        RecordCodec::Decode(record.Data, rows.Columns, values);
        const TVariant& v = values[column];
        if (v.IsEmptyOrNull())
            continue;
        any = true;
        allIntegers = allIntegers && v.IsOrdinal();
        allNumbers = allNumbers && v.IsNumeric();
    }
    if (!any)
        return TFieldKind::Memo;
    return allIntegers ? TFieldKind::LargeInt : allNumbers ? TFieldKind::Float : TFieldKind::Memo;
}

// Counterpart of ParseValue: the text written for a kind has to be one that ParseValue accepts for
// the kind the schema leads back to. The caller passes the kind from SavedKind, not the declared
// one, and leaves out nulls beforehand.
QString ValueText(TFieldKind kind, const TVariant& v)
{
    switch (kind) {
    case TFieldKind::Boolean: return v.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldKind::Float: return NumberText(v.AsFloat());
    case TFieldKind::Currency: {
        // Works on the integer scaled by 10000, so no binary fraction creeps into the text. For
        // -12500 the whole part is 1 and the fraction 2500, which loses its trailing zeros and
        // gives "-1.25".
        qint64 scaled = v.CurrencyScaled();
        QString text = QString::number(std::llabs(scaled) / 10000);
        qint64 fraction = std::llabs(scaled) % 10000;
        if (fraction) {
            // Padding to four digits keeps the place value: a fraction of 500 must become "0500"
            // and then "05", since 10500 stands for 1.05 and not 1.5. The loop ends because a
            // nonzero fraction has a digit other than zero.
            QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
            while (digits.endsWith(u'0'))
                digits.chop(1);
            text += u'.' + digits;
        }
        // The sign is added from the scaled value because the whole part cannot carry it: -5000
        // has a whole part of 0 and must still give "-0.5".
        return (scaled < 0 ? QStringLiteral("-") : QString()) + text;
    }
    case TFieldKind::Date:
    case TFieldKind::Time:
    case TFieldKind::DateTime: return DateTimeText(kind, v.AsDateTime());
    case TFieldKind::Blob: return QString::fromLatin1(v.AsBytes().toHex());
    case TFieldKind::Smallint:
    case TFieldKind::Word:
    case TFieldKind::Integer:
    case TFieldKind::AutoInc:
    case TFieldKind::LargeInt: return QString::number(v.AsInteger());
    default:
        // Undeclared or text columns may hold a fractional number; it gets the same shortest,
        // locale-free form as a Float column.
        if (v.IsNumeric() && !v.IsOrdinal())
            return NumberText(v.AsFloat());
        return v.AsString();
    }
}

// Being noreturn matters to ParseValue, whose Boolean case ends in this call with no return or
// break after it.
[[noreturn]] void BadValue(const QString& file, const QString& column, int row, const QString& text)
{
    throw EReadError(
        QStringLiteral("Файл \"%1\": неверное значение '%2' поля '%3' в строке %4").arg(file, text, column).arg(row));
}

// Turns one attribute's text into a value of the column's kind or throws through BadValue. Text
// that is empty or blank is an error for numbers, booleans and dates: a null is expressed by
// leaving the attribute out. The row number serves only the message.
TVariant ParseValue(const QString& file, const TColumnInfo& column, int row, const QString& text)
{
    bool ok = true;
    switch (column.Kind) {
    case TFieldKind::Smallint:
    case TFieldKind::Word:
    case TFieldKind::Integer:
    case TFieldKind::AutoInc:
    case TFieldKind::LargeInt: {
        // The whole text must be an integer within 64 bits; "12.0" is refused even though its
        // value is whole.
        qint64 v = text.trimmed().toLongLong(&ok);
        if (!ok)
            BadValue(file, column.Name, row, text);
        return RecordCodec::ValueForKind(column.Kind, TVariant(v));
    }
    case TFieldKind::Float:
    case TFieldKind::Currency: {
        double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            BadValue(file, column.Name, row, text);
        return column.Kind == TFieldKind::Currency ? TVariant::FromCurrency(v) : TVariant(v);
    }
    case TFieldKind::Boolean: {
        QString t = text.trimmed().toLower();
        // Saving writes "True" and "False"; the numeric forms are accepted too, with -1 counting
        // as true like 1.
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("-1"))
            return TVariant(true);
        if (t == QLatin1String("false") || t == QLatin1String("0"))
            return TVariant(false);
        BadValue(file, column.Name, row, text);
    }
    case TFieldKind::Date:
    case TFieldKind::Time:
    case TFieldKind::DateTime: {
        QByteArray utf8 = text.trimmed().toUtf8();
        double v = 0;
        // The parser that does not allocate goes first because this runs for every date in the
        // file; IsoToDateTime is tried only for forms it rejects.
        if (!ParseIsoDateTime(utf8.constData(), int(utf8.size()), v) && !IsoToDateTime(text.trimmed(), v))
            BadValue(file, column.Name, row, text);
        return TVariant::FromDateTime(v);
    }
    case TFieldKind::Blob: {
        QByteArray hex = text.trimmed().toLatin1();
        // QByteArray::fromHex skips characters that are not hex digits, which would silently
        // shorten the blob, so they are refused first. The cast keeps bytes above 0x7F from
        // reaching isxdigit as negative numbers. Both messages quote only 20 characters, as a blob
        // can be huge.
        for (char c : hex)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                BadValue(file, column.Name, row, text.left(20));
        if (hex.size() % 2)
            BadValue(file, column.Name, row, text.left(20));
        return TVariant(QByteArray::fromHex(hex));
    }
    // Text is not trimmed, unlike the other kinds: leading and trailing spaces belong to the
    // value.
    default: return TVariant(text);
    }
}

}  // namespace

// Writes the schema first and then one element per row, both driven by the three parallel lists
// built in the schema loop. Rows come straight from the shared row set, in its stored order.
void TDataSet::SaveToFile(const QString& fileName)
{
    CheckActive();
    CheckBrowseMode();
    // A server cursor may still have rows to deliver. They must all be in before SavedKind looks
    // at the values and before the row loop, or the file would end at the last row fetched.
    FRows->FetchAll();
    const TRowSet& rows = *FRows;
    // QSaveFile writes to a temporary file and replaces the target only in commit. An exception on
    // the way leaves an existing file of that name untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    // A negative indent makes the writer use tabs, here one per level.
    xml.setAutoFormattingIndent(-1);
    xml.writeStartElement(QStringLiteral("xml"));
    // All four prefixes are declared on the root before an element uses them; otherwise the writer
    // would invent its own, and the literal "rs:rowbase" further down would refer to an undeclared
    // prefix.
    xml.writeNamespace(kSchema, QStringLiteral("s"));
    xml.writeNamespace(kDataType, QStringLiteral("dt"));
    xml.writeNamespace(kRowset, QStringLiteral("rs"));
    xml.writeNamespace(kRow, QStringLiteral("z"));
    xml.writeStartElement(kSchema, QStringLiteral("Schema"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    xml.writeStartElement(kSchema, QStringLiteral("ElementType"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    xml.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    if (rows.KeyColumn >= 0)
        xml.writeAttribute(kRowset, QStringLiteral("updatable"), QStringLiteral("true"));

    // Parallel lists with one entry per visible column: its index in rows.Columns, the kind it is
    // saved as and its attribute name. Hidden columns have no entry, so a position here can differ
    // from the column index.
    QVector<int> columns;
    QVector<TFieldKind> kinds;
    QStringList attributeNames;
    for (int i = 0; i < rows.Columns.size(); ++i) {
        const TColumnInfo& c = rows.Columns[i];
        if (c.Hidden)
            continue;
        columns << i;
        kinds << SavedKind(rows, i);
        // Names are compared without case, so "ID" after "Id" gets a substitute too. The
        // substitute counts visible columns from zero: the third one becomes "c2", while its
        // number attribute, counted from one, is 3.
        QString attribute = IsXmlName(c.Name) && !attributeNames.contains(c.Name, Qt::CaseInsensitive)
                                ? c.Name
                                : QStringLiteral("c%1").arg(columns.size() - 1);
        attributeNames << attribute;
        TXmlType type = XmlTypeOf(kinds.last(), c.Size);
        xml.writeStartElement(kSchema, QStringLiteral("AttributeType"));
        xml.writeAttribute(QStringLiteral("name"), attribute);
        // Keeps the real name next to a substitute; LoadFromFile prefers it when naming the
        // column.
        if (attribute != c.Name)
            xml.writeAttribute(kRowset, QStringLiteral("name"), c.Name);
        xml.writeAttribute(kRowset, QStringLiteral("number"), QString::number(columns.size()));
        if (!c.Required)
            xml.writeAttribute(kRowset, QStringLiteral("nullable"), QStringLiteral("true"));
        if (c.Writable && !c.BaseTable.isEmpty()) {
            xml.writeAttribute(kRowset, QStringLiteral("writeunknown"), QStringLiteral("true"));
            xml.writeAttribute(kRowset, QStringLiteral("basetable"), c.BaseTable);
            xml.writeAttribute(kRowset, QStringLiteral("basecolumn"), c.BaseColumn);
        }
        if (i == rows.KeyColumn)
            xml.writeAttribute(kRowset, QStringLiteral("keycolumn"), QStringLiteral("true"));
        if (c.Kind == TFieldKind::AutoInc)
            xml.writeAttribute(kRowset, QStringLiteral("autoincrement"), QStringLiteral("true"));
        xml.writeStartElement(kSchema, QStringLiteral("datatype"));
        xml.writeAttribute(kDataType, QStringLiteral("type"), QString::fromLatin1(type.Type));
        if (type.DbType)
            xml.writeAttribute(kRowset, QStringLiteral("dbtype"), QString::fromLatin1(type.DbType));
        xml.writeAttribute(kDataType, QStringLiteral("maxLength"), QString::number(type.MaxLength));
        if (type.Precision)
            xml.writeAttribute(kRowset, QStringLiteral("precision"), QString::number(type.Precision));
        if (type.Long)
            xml.writeAttribute(kRowset, QStringLiteral("long"), QStringLiteral("true"));
        else if (kinds.last() != TFieldKind::String)
            xml.writeAttribute(kRowset, QStringLiteral("fixedlength"), QStringLiteral("true"));
        // This is the attribute LoadFromFile restores Required from; it does not read nullable.
        if (c.Required)
            xml.writeAttribute(kRowset, QStringLiteral("maybenull"), QStringLiteral("false"));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEmptyElement(kSchema, QStringLiteral("extends"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    xml.writeEndElement();  // ElementType
    xml.writeEndElement();  // Schema

    xml.writeStartElement(kRowset, QStringLiteral("data"));
    TVariantArray values;
    for (const TRecord& record : rows.Rows) {
        RecordCodec::Decode(record.Data, rows.Columns, values);
        // The attributes written next still belong to this empty element. A row holding only nulls
        // leaves a bare element, which loads again as a row of nulls.
        xml.writeEmptyElement(kRow, QStringLiteral("row"));
        for (int i = 0; i < columns.size(); ++i) {
            const TVariant& v = values[columns[i]];
            if (!v.IsEmptyOrNull())
                xml.writeAttribute(attributeNames[i], ValueText(kinds[i], v));
        }
    }
    xml.writeEndElement();  // data
    xml.writeEndElement();  // xml
    xml.writeEndDocument();
    // On a writer error commit is not reached, and the temporary file is dropped when the
    // QSaveFile goes out of scope.
    if (xml.hasError() || !file.commit())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

// Parses the whole file into a new row set and only then closes the data set and attaches the
// result, so a file that cannot be read leaves the present rows in place. The new set has no
// connection and no key column, hence its rows cannot be written back to a table.
void TDataSet::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    auto rows = std::make_shared<TRowSet>();
    QStringList attributeNames;
    QXmlStreamReader xml(&file);
    // State of the enclosing elements, set at their start tags and cleared at their end tags; the
    // reader itself only moves forward and does not tell what surrounds a row.
    bool inSchema = false, inData = false, inOriginal = false, inDelete = false;
    int rowNumber = 0;
    std::string scratch;
    // Always throws, so the code after a call may rely on the condition it tested. The line number
    // is where the reader stands at that moment.
    auto fail = [&](const QString& what) -> void {
        throw EReadError(QStringLiteral("Файл \"%1\" не является набором записей в формате XML: %2 (строка %3)")
                             .arg(fileName, what)
                             .arg(xml.lineNumber()));
    };
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("xml"))
        fail(xml.hasError() ? xml.errorString() : QStringLiteral("нет элемента xml"));
    while (!xml.atEnd()) {
        QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (xml.namespaceUri() == kSchema && xml.name() == QLatin1String("Schema"))
                inSchema = false;
            else if (xml.namespaceUri() == kRowset && xml.name() == QLatin1String("data"))
                inData = false;
            else if (xml.namespaceUri() == kRowset && xml.name() == QLatin1String("original"))
                inOriginal = false;
            else if (xml.namespaceUri() == kRowset && xml.name() == QLatin1String("delete"))
                inDelete = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Taken as a copy because the AttributeType branch moves the reader on to child elements
        // while still working from these.
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.namespaceUri() == kSchema) {
            if (xml.name() == QLatin1String("Schema")) {
                inSchema = true;
            } else if (xml.name() == QLatin1String("AttributeType") && inSchema) {
                TColumnInfo column;
                QString attribute = attributes.value(QStringLiteral("name")).toString();
                if (attribute.isEmpty())
                    fail(QStringLiteral("столбец без имени"));
                QString realName = attributes.value(kRowset, QStringLiteral("name")).toString();
                column.Name = realName.isEmpty() ? attribute : realName;
                // Every loaded column may be edited, whatever the file says about its base table.
                column.Writable = true;
                column.Required = attributes.value(kRowset, QStringLiteral("maybenull")) == QLatin1String("false");
                column.AutoIncrement = attributes.value(kRowset, QStringLiteral("autoincrement")) == QLatin1String("true");
                QString type = attributes.value(kDataType, QStringLiteral("type")).toString();
                QString dbType = attributes.value(kRowset, QStringLiteral("dbtype")).toString();
                QString maxLength = attributes.value(kDataType, QStringLiteral("maxLength")).toString();
                bool isLong = attributes.value(kRowset, QStringLiteral("long")) == QLatin1String("true");
                // The type usually sits on a datatype child element.
                while (xml.readNextStartElement()) {
                    // A datatype child replaces all four values together, including those it
                    // lacks: a child with type "string" and no maxLength gives Memo even if the
                    // outer element named a length.
                    if (xml.namespaceUri() == kSchema && xml.name() == QLatin1String("datatype")) {
                        const QXmlStreamAttributes a = xml.attributes();
                        type = a.value(kDataType, QStringLiteral("type")).toString();
                        dbType = a.value(kRowset, QStringLiteral("dbtype")).toString();
                        maxLength = a.value(kDataType, QStringLiteral("maxLength")).toString();
                        isLong = a.value(kRowset, QStringLiteral("long")) == QLatin1String("true");
                    }
                    // Moves past the child's end tag, so the loop stops at the end of this
                    // AttributeType and consumes that end tag itself.
                    xml.skipCurrentElement();
                }
                if (type.isEmpty())
                    type = QStringLiteral("string");
                TColumnType kind = KindOfXmlType(type, dbType, maxLength.toInt(), isLong);
                // Undoes the sharing of "int" in XmlTypeOf. Other kinds keep their kind and only
                // carry the AutoIncrement flag.
                column.Kind = column.AutoIncrement && kind.Kind == TFieldKind::Integer ? TFieldKind::AutoInc : kind.Kind;
                column.Size = kind.Size;
                column.DeclaredType = type;
                // Row values are found by attribute name, so a second column of the same name
                // could never be reached. The comparison respects case, as XML does.
                for (const QString& existing : attributeNames)
                    if (existing == attribute)
                        fail(QStringLiteral("столбец '%1' описан дважды").arg(attribute));
                attributeNames << attribute;
                rows->Columns << column;
            }
        } else if (xml.namespaceUri() == kRowset) {
            if (xml.name() == QLatin1String("data"))
                inData = true;
            else if (xml.name() == QLatin1String("original"))
                inOriginal = true;
            else if (xml.name() == QLatin1String("delete"))
                inDelete = true;
        } else if (xml.namespaceUri() == kRow && xml.name() == QLatin1String("row")) {
            if (!inData)
                fail(QStringLiteral("строка вне данных"));
            // Counted before rows are skipped, so the number in an error message is the row's
            // position among all row elements in the file.
            ++rowNumber;
            if (inOriginal || inDelete)
                continue;  // rows as they were before pending changes, and deleted rows
            // Starts with all nulls; a column without an attribute on this row stays null. The
            // array is sized by the columns read so far, so the schema has to precede the data.
            TVariantArray values(rows->Columns.size(), TVariant::Null());
            for (const QXmlStreamAttribute& a : attributes) {
                // Only attributes without a namespace are column values; prefixed ones are
                // annotations and are passed over.
                if (!a.namespaceUri().isEmpty())
                    continue;
                int index = int(attributeNames.indexOf(a.name().toString()));
                if (index < 0)
                    fail(QStringLiteral("неизвестный столбец '%1'").arg(a.name().toString()));
                values[index] = ParseValue(fileName, rows->Columns[index], rowNumber, a.value().toString());
            }
            RecordCodec::FromValues(values, scratch);
            rows->AppendRow(scratch);
        }
    }
    // Malformed or truncated XML ends the loop just as a normal end does, so the error has to be
    // asked for here, before the rows gathered so far are accepted.
    if (xml.hasError())
        fail(xml.errorString());
    if (rows->Columns.isEmpty())
        fail(QStringLiteral("нет описания столбцов"));

    // From here on the former rows are given up; everything that can fail on account of the file's
    // content lies above.
    Close();
    try {
        Fire(BeforeOpen);
        AttachRows(std::move(rows));
        // Fields made for the previous columns are dropped before BindFields runs against the
        // loaded ones.
        FFields.clear();
        FPersistentFields = false;
        BindFields();
        FState = TDataSetState::Browse;
        InternalFirst();
        Notify(TDataEvent::DataSetOpened);
        Fire(AfterOpen);
        if (!IsEmpty())
            Fire(AfterScroll);
    } catch (const EAbort&) {
    }
}
