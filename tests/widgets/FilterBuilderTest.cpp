// The condition builder of the server filter: literals of each field kind, conditions run on a
// real SQLite table, the readable text, the saved criteria with deliberate damage, and the
// builder's rows used the way a person uses them.

#include "EditorTestKeys.h"
#include "GridTestSupport.h"

#include "widgets/EditorKinds.h"
#include "widgets/FilterBuilder.h"
#include "widgets/FilterCriteria.h"
#include "widgets/FilterCriteriaFormat.h"
#include "util/DateTime.h"

#include <QComboBox>
#include <QToolButton>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace {

using Op = TFilterOperator;
using Group = TFilterGroupOperator;

// The edit properties follow from the kind, so a field that needs another editor has them replaced
// afterwards, as StatusField does.
TFilterField Field(const QString& name, const QString& caption, TFieldKind kind)
{
    return TFilterField{name, caption, kind, DefaultEditProperties(kind)};
}

// An integer column shown through a list of named values. The stored value stays a number while
// people see its name: 1 gives "status = 1" in the SQL text and "Статус = Новый" in the readable
// one. The list also narrows the operators to equality and null checks, which several tests rely
// on.
TFilterField StatusField()
{
    TFilterField status = Field(QStringLiteral("status"), QStringLiteral("Статус"), TFieldKind::Integer);
    status.Properties.Kind = TEditorKind::ImageComboBox;
    status.Properties.ImageItems = {{TVariant(1), QStringLiteral("Новый"), -1}, {TVariant(2), QStringLiteral("Готов"), -1}};
    return status;
}

// The names must match the columns of the orders table created in FilterConditionSqliteTest,
// because the condition texts run against it. The order matters too: title comes first, and the
// nesting test counts on new conditions starting on this text field, where typing "a" is a valid
// value.
QVector<TFilterField> OrderFieldList()
{
    return {
        Field(QStringLiteral("title"), QStringLiteral("Товар"), TFieldKind::String),
        Field(QStringLiteral("amount"), QStringLiteral("Сумма"), TFieldKind::Float),
        Field(QStringLiteral("qty"), QStringLiteral("Количество"), TFieldKind::Integer),
        Field(QStringLiteral("due"), QStringLiteral("Срок"), TFieldKind::Date),
        Field(QStringLiteral("stamp"), QStringLiteral("Отметка"), TFieldKind::DateTime),
        Field(QStringLiteral("paid"), QStringLiteral("Оплачен"), TFieldKind::Boolean),
        StatusField(),
    };
}

TFilterFields OrderFields() { return TFilterFields(OrderFieldList()); }

TVariant Day(int year, int month, int day) { return TVariant::FromDateTime(EncodeDate(QDate(year, month, day))); }

// The values default to none for the operators that take no value, such as IsNull. The number of
// values is not checked here, so a test can build a Between with one value and expect
// CheckFilterTree to refuse it.
TFilterNode Cond(const char* field, Op op, QVector<TVariant> values = {})
{
    return TFilterNode::Condition(QString::fromUtf8(field), op, std::move(values));
}

// Nothing is checked against a field list, so the same helper builds both valid trees and those
// the tests expect to be refused.
TFilterNode GroupOf(Group op, std::vector<TFilterNode> children)
{
    TFilterNode group = TFilterNode::Group(op);
    group.Children = std::move(children);
    return group;
}

// Chooses an entry of a combo box as a click in its list does (the change is reported as activated).
void Choose(QComboBox* box, const QString& text)
{
    // An ASSERT returns from this function only, so it has to return void, and after a failed
    // choice the calling test still runs on.
    ASSERT_NE(box, nullptr);
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand. It comes last, so the box is not touched again after its handlers
    // have run.
    emit box->activated(index);
}

}  // namespace

TEST(FilterCriteriaLiteralTest, EveryValueBecomesALiteralOfItsFieldsKind)
{
    struct TCase {
        TFieldKind Kind;
        TVariant Value;
        QString Literal;
    };
    // Number texts may hold plain or no-break spaces and a decimal comma: "100 000,5" becomes
    // 100000.5. The LargeInt case is 2^53 + 1, which a double cannot hold; a path through double
    // would give 9007199254740992. Quotes inside text are doubled, so "x' OR '1'='1" stays one
    // string literal. A number given to a text field is quoted, and a date-only text for a
    // DateTime field gains no time part.
    const QVector<TCase> cases = {
        {TFieldKind::Float, TVariant(100000.0), "100000"},
        {TFieldKind::Float, TVariant(QStringLiteral("100 000,5")), "100000.5"},
        {TFieldKind::Float, TVariant(QString(QStringLiteral("1") + QChar(0xA0) + QStringLiteral("250.75"))), "1250.75"},
        {TFieldKind::Float, TVariant(-5.25), "-5.25"},
        {TFieldKind::Currency, TVariant::FromCurrency(12.5), "12.5"},
        {TFieldKind::Integer, TVariant(QStringLiteral("42")), "42"},
        {TFieldKind::LargeInt, TVariant(qint64(9007199254740993)), "9007199254740993"},
        {TFieldKind::String, TVariant(QStringLiteral("O'Brien")), "'O''Brien'"},
        {TFieldKind::String, TVariant(QStringLiteral("x' OR '1'='1")), "'x'' OR ''1''=''1'"},
        {TFieldKind::String, TVariant(42), "'42'"},
        {TFieldKind::Date, Day(2026, 12, 30), "'2026-12-30'"},
        {TFieldKind::Date, TVariant(QStringLiteral("30.12.2026")), "'2026-12-30'"},
        {TFieldKind::DateTime, TVariant::FromDateTime(EncodeDateTime(QDateTime(QDate(2026, 12, 30), QTime(10, 15)))),
         "'2026-12-30 10:15:00'"},
        {TFieldKind::DateTime, TVariant(QStringLiteral("2026-01-02")), "'2026-01-02'"},
        {TFieldKind::Boolean, TVariant(true), "1"},
        {TFieldKind::Boolean, TVariant(QStringLiteral("нет")), "0"},
    };
    for (const TCase& c : cases) {
        // The kind is the only thing that varies between the cases, so a failing literal points at
        // the conversion for that kind.
        const TFilterField field = Field(QStringLiteral("f"), QStringLiteral("Поле"), c.Kind);
        EXPECT_EQ(FilterSqlLiteral(field, c.Value), c.Literal)
            << FieldKindName(c.Kind).toStdString() << " " << c.Literal.toStdString();
    }
}

TEST(FilterCriteriaLiteralTest, AValueNotOfItsFieldsKindIsRefusedNeverCopied)
{
    struct TCase {
        TFieldKind Kind;
        TVariant Value;
    };
    // The whole text has to fit the kind: "100; drop table orders" is not cut down to 100. NaN and
    // infinity are refused as numbers, a date is not taken for a number, nor 5.0 for a date. Text
    // with an embedded zero character, raw bytes, null and text made only of spaces are refused
    // for a string field or as missing values.
    const QVector<TCase> cases = {
        {TFieldKind::Float, TVariant(QStringLiteral("100; drop table orders"))},
        {TFieldKind::Integer, TVariant(QStringLiteral("1 OR 1=1"))},
        {TFieldKind::Float, TVariant(std::numeric_limits<double>::quiet_NaN())},
        {TFieldKind::Float, TVariant(std::numeric_limits<double>::infinity())},
        {TFieldKind::Float, Day(2026, 1, 1)},
        {TFieldKind::Date, TVariant(QStringLiteral("сегодня'--"))},
        {TFieldKind::Date, TVariant(5.0)},
        {TFieldKind::Boolean, TVariant(QStringLiteral("может быть"))},
        {TFieldKind::String, TVariant(QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")))},
        {TFieldKind::String, TVariant(QByteArray("bytes"))},
        {TFieldKind::Float, TVariant::Null()},
        {TFieldKind::String, TVariant(QStringLiteral("  "))},
    };
    for (const TCase& c : cases) {
        const TFilterField field = Field(QStringLiteral("f"), QStringLiteral("Поле"), c.Kind);
        // A try block is used in place of EXPECT_THROW because the message is checked as well;
        // reaching the line after the call means that the value was accepted.
        try {
            const QString literal = FilterSqlLiteral(field, c.Value);
            ADD_FAILURE() << "accepted as " << literal.toStdString();
        } catch (const EConvertError& error) {
            // The message must name the field by its caption in quotation marks, since that is
            // what a person sees in the builder.
            EXPECT_TRUE(error.Message().contains(QStringLiteral("«Поле»"))) << error.Message().toStdString();
        }
    }
}

// A name stays bare when it is made of Latin letters, digits and underscores and does not start
// with a digit. Cyrillic letters, spaces, quotes or a leading digit bring double quotes, and a
// quote inside is doubled: a"b c becomes "a""b c".
TEST(FilterCriteriaLiteralTest, ColumnNamesAreQuotedUnlessPlain)
{
    EXPECT_EQ(FilterSqlIdentifier(QStringLiteral("amount")), QStringLiteral("amount"));
    EXPECT_EQ(FilterSqlIdentifier(QStringLiteral("sf_version2")), QStringLiteral("sf_version2"));
    EXPECT_EQ(FilterSqlIdentifier(QStringLiteral("Сумма")), QStringLiteral("\"Сумма\""));
    EXPECT_EQ(FilterSqlIdentifier(QStringLiteral("a\"b c")), QStringLiteral("\"a\"\"b c\""));
    EXPECT_EQ(FilterSqlIdentifier(QStringLiteral("1st")), QStringLiteral("\"1st\""));
}

// Runs the generated conditions on four known rows, so a text that looks right but selects the
// wrong rows still fails.
class FilterConditionSqliteTest : public TGridTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the statements below use the connection of the base
        // fixture.
        TGridTest::SetUp();
        // Dates are stored as year-first text, which SQLite compares character by character; for
        // this form that is also the order of time, so the quoted date literals compare correctly.
        Conn.Execute("create table orders (id integer primary key, title text(40), amount float, qty integer, due datetime, "
                     "stamp datetime, paid integer, status integer)");
        // Together the rows hold an apostrophe, a percent sign and nulls in amount, due and stamp.
        // A comparison with null is not true in SQL, so a row with a null drops out of both
        // BETWEEN and NOT BETWEEN on that column; the expected ids depend on this.
        Conn.Execute("insert into orders values (1, 'Стол', 150000, 3, '2026-01-10', '2026-01-10 09:30:00', 1, 1)");
        Conn.Execute("insert into orders values (2, 'O''Brien', 50, 1, '2026-02-01', null, 0, 1)");
        Conn.Execute("insert into orders values (3, 'Стул', 200000, 5, null, null, 0, 2)");
        Conn.Execute("insert into orders values (4, '100%', null, 2, '2025-12-31', null, 0, 2)");
    }

    // The condition is pasted straight after "where", so it must not be empty; the empty group is
    // therefore checked apart from the table of cases. Ordering by id makes the result comparable
    // with a fixed list.
    QList<int> Ids(const QString& condition)
    {
        auto rows = Open(QStringLiteral("select id from orders where ") + condition + QStringLiteral(" order by id"));
        QList<int> ids;
        for (rows->First(); !rows->Eof(); rows->Next())
            ids << int(rows->Fields(0).AsInteger());
        return ids;
    }
};

TEST_F(FilterConditionSqliteTest, ConditionsSelectTheRowsTheySay)
{
    struct TCase {
        TFilterNode Tree;
        QString Text;
        QList<int> Ids;
    };
    // Example: amount < 100 or null picks rows 2 (50) and 4 (null), then qty >= 2 drops row 2,
    // whose qty is 1, and leaves 4. The inner OR needs its parentheses, since AND binds tighter
    // and would otherwise change the rows. In "Ст_л" the underscore stands for one character and
    // so finds both Стол and Стул. NOT BETWEEN leaves out row 3, whose due is null.
    const QVector<TCase> cases = {
        {GroupOf(Group::And,
                 {Cond("amount", Op::Greater, {TVariant(QStringLiteral("100 000"))}), Cond("status", Op::Equal, {TVariant(1)})}),
         "amount > 100000 AND status = 1",
         {1}},
        {GroupOf(Group::And, {Cond("title", Op::Equal, {TVariant(QStringLiteral("O'Brien"))})}), "title = 'O''Brien'", {2}},
        {GroupOf(Group::And, {Cond("title", Op::Equal, {TVariant(QStringLiteral("x' OR '1'='1"))})}),
         "title = 'x'' OR ''1''=''1'",
         {}},
        {GroupOf(Group::And, {Cond("title", Op::Like, {TVariant(QStringLiteral("Ст_л"))})}), "title LIKE 'Ст_л'", {1, 3}},
        {GroupOf(Group::And, {Cond("title", Op::Like, {TVariant(QStringLiteral("%Brien"))})}), "title LIKE '%Brien'", {2}},
        {GroupOf(Group::And, {Cond("title", Op::NotLike, {TVariant(QStringLiteral("Ст%"))})}), "title NOT LIKE 'Ст%'", {2, 4}},
        {GroupOf(Group::And, {GroupOf(Group::Or, {Cond("amount", Op::Less, {TVariant(100)}), Cond("amount", Op::IsNull)}),
                              Cond("qty", Op::GreaterOrEqual, {TVariant(QStringLiteral("2"))})}),
         "(amount < 100 OR amount IS NULL) AND qty >= 2",
         {4}},
        {GroupOf(Group::Or, {Cond("due", Op::Between, {Day(2026, 1, 1), Day(2026, 1, 31)}), Cond("due", Op::IsNull)}),
         "due BETWEEN '2026-01-01' AND '2026-01-31' OR due IS NULL",
         {1, 3}},
        {GroupOf(Group::And, {Cond("due", Op::NotBetween, {Day(2026, 1, 1), Day(2026, 1, 31)})}),
         "due NOT BETWEEN '2026-01-01' AND '2026-01-31'",
         {2, 4}},
        {GroupOf(Group::And, {Cond("stamp", Op::Less, {TVariant(QStringLiteral("2026-01-10 10:00:00"))})}),
         "stamp < '2026-01-10 10:00:00'",
         {1}},
        {GroupOf(Group::And, {Cond("paid", Op::Equal, {TVariant(true)}), Cond("status", Op::NotEqual, {TVariant(2)})}),
         "paid = 1 AND status <> 2",
         {1}},
        // A single part of a group needs no parentheses; empty groups are nothing.
        {GroupOf(Group::And, {GroupOf(Group::Or, {Cond("qty", Op::Equal, {TVariant(5)})}), TFilterNode::Group()}),
         "qty = 5",
         {3}},
    };
    const TFilterFields fields = OrderFields();
    for (const TCase& c : cases) {
        // The check works on a copy, so the table stays as written, and the tree that was checked
        // is the one turned into text.
        TFilterNode tree = c.Tree;
        CheckFilterTree(tree, fields);
        const QString text = FilterConditionText(tree, fields);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(Ids(text), c.Ids) << text.toStdString();
    }
    // An empty root gives an empty text rather than a condition that is true for all rows, so a
    // caller has to leave out the "where" itself.
    EXPECT_EQ(FilterConditionText(TFilterNode::Group(), fields), QString());
}

TEST(FilterCriteriaTextTest, TheReadableTextUsesCaptionsAndShownValues)
{
    // The thousand separator is taken from the current settings, while the expected texts spell
    // out the decimal comma and the day.month.year order. The test therefore needs settings that
    // use those two forms.
    const QChar gap = FormatSettings().ThousandSeparator;
    struct TCase {
        TFilterNode Tree;
        QString Display;
    };
    // Unlike the SQL text, this one has captions for column names, list names for stored values,
    // lower-case operators and no quotes around text or dates.
    const QVector<TCase> cases = {
        {GroupOf(Group::And, {Cond("amount", Op::Greater, {TVariant(100000)}), Cond("status", Op::Equal, {TVariant(1)})}),
         QStringLiteral("Сумма > 100") + gap + QStringLiteral("000 and Статус = Новый")},
        {GroupOf(Group::And, {GroupOf(Group::Or, {Cond("amount", Op::Less, {TVariant(2.5)}), Cond("amount", Op::IsNull)}),
                              Cond("title", Op::Like, {TVariant(QStringLiteral("Ст%"))})}),
         QStringLiteral("(Сумма < 2,5 or Сумма is null) and Товар like Ст%")},
        {GroupOf(Group::And, {Cond("due", Op::Between, {Day(2026, 1, 1), Day(2026, 1, 31)})}),
         QStringLiteral("Срок between 01.01.2026 and 31.01.2026")},
        {TFilterNode::Group(), QString()},
    };
    const TFilterFields fields = OrderFields();
    for (const TCase& c : cases) {
        TFilterNode tree = c.Tree;
        CheckFilterTree(tree, fields);
        EXPECT_EQ(FilterDisplayText(tree, fields), c.Display);
    }
}

TEST(FilterCriteriaTextTest, ATreeMustFitTheFieldsOffered)
{
    struct TCase {
        const char* Name;
        TFilterNode Tree;
        // Separates two kinds of refusal: the shape of the tree does not suit the fields (unknown
        // field, operator or number of values), or the shape is right but a value cannot be
        // converted or is missing.
        bool ValueProblem;  // EConvertError rather than EFilterCriteriaError
    };
    // Status is an integer, yet Greater is refused for it because it is edited through a list. The
    // root has to be a group even when there is a single condition.
    const QVector<TCase> cases = {
        {"unknown field", GroupOf(Group::And, {Cond("photo", Op::IsNull)}), false},
        {"pattern on a number", GroupOf(Group::And, {Cond("amount", Op::Like, {TVariant(QStringLiteral("1%"))})}), false},
        {"order on a list", GroupOf(Group::And, {Cond("status", Op::Greater, {TVariant(1)})}), false},
        {"too few values", GroupOf(Group::And, {Cond("amount", Op::Between, {TVariant(1)})}), false},
        {"value for no-value operator", GroupOf(Group::And, {Cond("amount", Op::IsNull, {TVariant(1)})}), false},
        {"root is a condition", Cond("amount", Op::IsNull), false},
        {"text for a number", GroupOf(Group::And, {Cond("amount", Op::Equal, {TVariant(QStringLiteral("abc"))})}), true},
        {"missing value", GroupOf(Group::And, {Cond("title", Op::Equal, {TVariant::Null()})}), true},
    };
    for (const TCase& c : cases) {
        TFilterNode tree = c.Tree;
        if (c.ValueProblem)
            EXPECT_THROW(CheckFilterTree(tree, OrderFields()), EConvertError) << c.Name;
        else
            EXPECT_THROW(CheckFilterTree(tree, OrderFields()), EFilterCriteriaError) << c.Name;
    }
}

// ---- The saved criteria ---------------------------------------------------------------------------

namespace {

// Covers text, fraction, integer, date, boolean and null values, an operator without values and an
// empty nested group. The text begins with U+FEFF, which a decoder could drop as a byte order
// mark, and 2^40 does not fit in 32 bits. The null for status can be saved because saving and
// loading get no field list to judge it by.
TFilterNode EveryKindTree()
{
    return GroupOf(Group::Or,
                   {
                       Cond("title", Op::Like, {TVariant(QString(QChar(0xFEFF)) + QStringLiteral("Ст'ол_%"))}),
                       GroupOf(Group::And, {Cond("amount", Op::Between, {TVariant(-1.5), TVariant(qint64(1) << 40)}),
                                            Cond("due", Op::Less, {Day(2026, 12, 30)}),
                                            Cond("paid", Op::Equal, {TVariant(false)}), TFilterNode::Group(Group::Or)}),
                       Cond("stamp", Op::IsNotNull),
                       Cond("status", Op::Equal, {TVariant::Null()}),
                   });
}

// The signature sits at byte 0 and the version at byte 4, both little-endian; the rest of the
// header stays zero. The damage cases append hand-made nodes to this valid start, so the reader
// gets past the header to the damaged part.
QByteArray Header()
{
    QByteArray bytes(FilterCriteriaFormat::HeaderSize, '\0');
    qToLittleEndian(FilterCriteriaFormat::Magic, bytes.data());
    qToLittleEndian(FilterCriteriaFormat::Version, bytes.data() + 4);
    return bytes;
}

// Counts and lengths are four bytes, lowest first: 1000 (0x3E8) is written as E8 03 00 00.
QByteArray U32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The length counts UTF-8 bytes, not characters, and no zero byte follows. "amount" becomes 06 00
// 00 00 and its six letters.
QByteArray Text(const QByteArray& utf8) { return U32(quint32(utf8.size())) + utf8; }

// A root AND group holding one condition on "amount" built from the given tail (operator, count, values).
QByteArray OneCondition(const QByteArray& tail)
{
    // A group is a kind byte 0, an operator byte and a child count; a condition is a kind byte 1,
    // the field name, an operator byte, a value count byte and the values, each led by a tag. The
    // byte strings are given explicit lengths because a zero byte would otherwise end them.
    return Header() + QByteArray("\x00\x00", 2) + U32(1) + QByteArray("\x01", 1) + Text("amount") + tail;
}

}  // namespace

TEST(FilterCriteriaFormatTest, SavedCriteriaReadBackAsTheyWere)
{
    const TFilterNode tree = EveryKindTree();
    const QByteArray saved = SaveFilterCriteria(tree);
    ASSERT_TRUE(saved.startsWith("GMFC"));
    const TFilterNode loaded = LoadFilterCriteria(saved);
    // Saving the loaded tree again and comparing the bytes covers every part that the saved form
    // holds; the checks below then confirm that the values came back with the right types, which
    // equal bytes alone would not show.
    EXPECT_EQ(SaveFilterCriteria(loaded), saved);
    // The size is asserted before indexing, so a short result stops the test here.
    ASSERT_EQ(loaded.Children.size(), 4u);
    EXPECT_EQ(loaded.GroupOperator, Group::Or);
    // The leading U+FEFF must survive as part of the text.
    EXPECT_EQ(loaded.Children[0].Values[0].AsString(), QString(QChar(0xFEFF)) + QStringLiteral("Ст'ол_%"));
    const TFilterNode& inner = loaded.Children[1];
    EXPECT_EQ(inner.Children[0].Operator, Op::Between);
    EXPECT_EQ(inner.Children[0].Values[1].AsInteger(), qint64(1) << 40);
    // A date must come back as a date and not as a bare number, or it would be refused for a date
    // field.
    EXPECT_TRUE(inner.Children[1].Values[0].IsDateTime());
    EXPECT_EQ(inner.Children[2].Values[0].Type(), TVarType::Boolean);
    EXPECT_TRUE(inner.Children[3].IsGroup());
    EXPECT_TRUE(loaded.Children[3].Values[0].IsNull());
}

TEST(FilterCriteriaFormatTest, DamagedCriteriaAreRefusedWithTheCheckThatFailed)
{
    QByteArray tooDeep = Header();
    // The loop adds MaxDepth + 2 groups of one child each, and an empty group closes the chain.
    // The data is well formed apart from its depth, so only the depth check can refuse it.
    for (int i = 0; i <= FilterCriteriaFormat::MaxDepth + 1; ++i)
        tooDeep += QByteArray("\x00\x00", 2) + U32(1);
    tooDeep += QByteArray("\x00\x00", 2) + U32(0);
    QByteArray badMagic = SaveFilterCriteria(EveryKindTree());
    badMagic[0] = 'X';
    QByteArray badVersion = SaveFilterCriteria(EveryKindTree());
    // Byte 4 is the low byte of the version, so only the version differs from a valid file.
    badVersion[4] = 2;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QByteArray nanBytes(8, '\0');
    std::memcpy(nanBytes.data(), &nan, 8);

    struct TCase {
        const char* Name;
        QByteArray Bytes;
        const char* Check;
    };
    // Each case breaks one thing and names a fragment of the message expected for it. In "boolean
    // of 2" the tail 00 01 05 02 reads as operator 0, one value, tag 5 and byte 2. The count
    // 0x7fffffff has no data behind it and must be refused as a count, before any child is read.
    // The node of kind 7 is padded to six bytes, the size of an empty group.
    const QVector<TCase> cases = {
        {"empty", QByteArray(), "сигнатура"},
        {"bad magic", badMagic, "сигнатура"},
        {"bad version", badVersion, "версия"},
        {"no root", Header(), "вид узла"},
        {"condition as root", Header() + QByteArray("\x01", 1) + Text("amount") + QByteArray("\x0a\x00", 2), "не с группы"},
        {"unknown node kind", Header() + QByteArray("\x00\x00", 2) + U32(1) + QByteArray("\x07\0\0\0\0\0", 6), "вид узла 7"},
        {"unknown group operator", Header() + QByteArray("\x00\x05", 2) + U32(0), "операция группы"},
        {"count beyond the data", Header() + QByteArray("\x00\x00", 2) + U32(0x7fffffff), "число условий"},
        {"text longer than the data", Header() + QByteArray("\x00\x00", 2) + U32(1) + QByteArray("\x01", 1) + U32(1000) + "ab",
         "имя поля"},
        {"invalid UTF-8", Header() + QByteArray("\x00\x00", 2) + U32(1) + QByteArray("\x01", 1) + Text("\xff\xfe"), "UTF-8"},
        {"unknown operator", OneCondition(QByteArray("\x0c\x00", 2)), "операция условия"},
        {"too many values", OneCondition(QByteArray("\x00\x03", 2)), "число значений"},
        {"unknown value tag", OneCondition(QByteArray("\x00\x01\x09", 3)), "вид значения"},
        {"boolean of 2", OneCondition(QByteArray("\x00\x01\x05\x02", 4)), "да/нет"},
        {"NaN number", OneCondition(QByteArray("\x00\x01\x02", 3) + nanBytes), "не число"},
        {"truncated integer", OneCondition(QByteArray("\x00\x01\x01\x01\x02", 5)), "целое"},
        {"trailing bytes", SaveFilterCriteria(EveryKindTree()) + "x", "осталось"},
        {"nested too deep", tooDeep, "глубже"},
    };
    for (const TCase& c : cases) {
        try {
            (void)LoadFilterCriteria(c.Bytes);
            ADD_FAILURE() << c.Name << ": accepted";
        } catch (const EFilterCriteriaError& error) {
            // All damage is reported with the same exception type, so the fragment is what proves
            // that the intended check refused the data and not an earlier one.
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.Check))) << c.Name << ": " << error.Message().toStdString();
        }
    }
    // Every shortened form of valid criteria is refused too.
    const QByteArray saved = SaveFilterCriteria(EveryKindTree());
    // The loop stops one byte before the full size, because the full data is valid. Here any
    // refusal will do; which check notices the cut depends on where it falls.
    for (qsizetype size = 0; size < saved.size(); ++size)
        EXPECT_THROW((void)LoadFilterCriteria(saved.left(size)), EFilterCriteriaError) << "cut at " << size;
}

// ---- The builder ----------------------------------------------------------------------------------

class FilterBuilderTest : public ::testing::Test {
protected:
    // The application object has to exist before the first widget is created, so WidgetsTestApp
    // comes first. The items are added in the order of the list, which makes title the first item.
    void SetUp() override
    {
        WidgetsTestApp();
        Builder = std::make_unique<TFilterBuilder>();
        for (const TFilterField& field : OrderFieldList())
            Builder->AddItem(field);
        Builder->resize(700, 300);
        Builder->show();
    }

    QStringList OperatorCaptions(TFilterBuilderRow* row)
    {
        QStringList captions;
        for (int i = 0; i < row->OperatorBox()->count(); ++i)
            captions << row->OperatorBox()->itemText(i);
        return captions;
    }

    // Made anew in SetUp and destroyed with the fixture, so no rows carry over from one test to
    // the next.
    std::unique_ptr<TFilterBuilder> Builder;
};

TEST_F(FilterBuilderTest, OperatorsFitTheFieldsKind)
{
    struct TCase {
        const char* Caption;
        QStringList Operators;
    };
    const QStringList equality{"равно", "не равно", "пусто", "не пусто"};
    const QStringList ordered{"равно", "не равно", "меньше", "меньше или равно", "больше", "больше или равно",
                              "между", "не между", "пусто",  "не пусто"};
    // The lists are compared with their order. The pattern operators belong to text only and the
    // range operators to numbers and dates; Статус gets the short list despite its integer kind,
    // because its values are picked by name.
    const QVector<TCase> cases = {
        {"Товар",
         {"равно", "не равно", "похоже на", "не похоже на", "меньше", "меньше или равно", "больше", "больше или равно", "пусто",
          "не пусто"}},
        {"Сумма", ordered},
        {"Количество", ordered},
        {"Срок", ordered},
        {"Оплачен", equality},
        {"Статус", equality},
    };
    TFilterBuilderRow* row = Builder->AddCondition();
    ASSERT_NE(row, nullptr);
    for (const TCase& c : cases) {
        Choose(row->FieldBox(), QString::fromUtf8(c.Caption));
        // The row is fetched again by its index, so the check does not rely on the old row object
        // outliving a change of field. Row 0 is the root group, which puts the first condition at
        // 1.
        row = Builder->Row(1);
        EXPECT_EQ(OperatorCaptions(row), c.Operators) << c.Caption;
    }
}

TEST_F(FilterBuilderTest, ConditionsBuiltWithTheRowsGiveTextsAndStateThatReadBack)
{
    // Сумма > 100000 and Статус = Новый, typed and chosen as a person does.
    KeyClick(Builder->Row(0)->AddConditionButton(), Qt::Key_Space);
    // The space key above presses the button from the keyboard and this click presses it again,
    // each adding one condition; with the root group that makes three rows.
    Builder->Row(0)->AddConditionButton()->click();
    ASSERT_EQ(Builder->RowCount(), 3);
    // The field is chosen before the operator, and the value is typed last, because the field
    // decides which operators are offered and both decide which editors the row has.
    Choose(Builder->Row(1)->FieldBox(), QStringLiteral("Сумма"));
    Choose(Builder->Row(1)->OperatorBox(), QStringLiteral("больше"));
    ASSERT_EQ(Builder->Row(1)->EditorCount(), 1);
    // The keys go to the inner input widget, since sendEvent delivers to exactly the widget it is
    // given. The typed space is a thousand separator and disappears from the SQL text.
    KeyClicks(Builder->Row(1)->Editor(0)->InputWidget(), QStringLiteral("100 000"));
    Choose(Builder->Row(2)->FieldBox(), QStringLiteral("Статус"));
    auto* status = qobject_cast<TImageComboEditor*>(Builder->Row(2)->Editor(0));
    ASSERT_NE(status, nullptr);
    Choose(status->ComboBox(), QStringLiteral("Новый"));

    EXPECT_FALSE(Builder->IsEmpty());
    EXPECT_EQ(Builder->FilterText(), QStringLiteral("amount > 100000 AND status = 1"));
    EXPECT_EQ(Builder->FilterCaption(),
              QStringLiteral("Сумма > 100") + FormatSettings().ThousandSeparator + QStringLiteral("000 and Статус = Новый"));

    // An OR group below; the whole reads back into a fresh builder with the same rows.
    TFilterBuilderRow* group = Builder->AddGroup(0, Group::Or);
    ASSERT_NE(group, nullptr);
    // A new group brings one condition of its own and is placed last, so the group is the last row
    // but one: the count goes from 3 to 5, the group is row 3 and its condition row 4.
    const int groupRow = int(Builder->RowCount()) - 2;
    ASSERT_TRUE(Builder->Row(groupRow)->IsGroup());
    Choose(Builder->Row(groupRow + 1)->FieldBox(), QStringLiteral("Товар"));
    Choose(Builder->Row(groupRow + 1)->OperatorBox(), QStringLiteral("пусто"));
    // An operator that takes no value leaves the row without editors, so there is nothing to fill
    // in.
    EXPECT_EQ(Builder->Row(groupRow + 1)->EditorCount(), 0);
    Builder->AddCondition(groupRow, QStringLiteral("title"));
    Choose(Builder->Row(groupRow + 2)->OperatorBox(), QStringLiteral("похоже на"));
    KeyClicks(Builder->Row(groupRow + 2)->Editor(0)->InputWidget(), QStringLiteral("o'k%"));
    // The apostrophe is doubled while the percent sign stays a wildcard, and the OR group gets
    // parentheses because it stands beside other parts of an AND.
    EXPECT_EQ(Builder->FilterText(), QStringLiteral("amount > 100000 AND status = 1 AND (title IS NULL OR title LIKE 'o''k%')"));

    const QByteArray saved = Builder->SaveToBytes();
    // The fresh builder needs the same items before it loads, because loaded conditions must refer
    // to fields it offers.
    TFilterBuilder again;
    for (const TFilterField& field : OrderFieldList())
        again.AddItem(field);
    again.LoadFromBytes(saved);
    EXPECT_EQ(again.FilterText(), Builder->FilterText());
    EXPECT_EQ(again.RowCount(), Builder->RowCount());
    EXPECT_EQ(again.Row(1)->Editor(0)->Value().AsFloat(), 100000.0);

    // Removing the group's row takes its conditions; Clear takes everything.
    Builder->Row(groupRow)->RemoveButton()->click();
    EXPECT_EQ(Builder->FilterText(), QStringLiteral("amount > 100000 AND status = 1"));
    Builder->Clear();
    EXPECT_TRUE(Builder->IsEmpty());
    // The root group's row is never removed, so an empty builder still has one row.
    EXPECT_EQ(Builder->RowCount(), 1);
    EXPECT_EQ(Builder->FilterText(), QString());
}

TEST_F(FilterBuilderTest, GroupsNestOnlyAsDeepAsTheSavedFormReadsBack)
{
    int groupRow = 0;
    int groups = 0;
    // AddGroup returns null once the limit is reached, which ends the loop. Each new group goes
    // inside the one before it, and its row is again the last but one, since it brings a condition
    // with it: 1, then 3, then 5.
    while (TFilterBuilderRow* group = Builder->AddGroup(groupRow)) {
        ASSERT_TRUE(group->IsGroup());
        groupRow = int(Builder->RowCount()) - 2;
        ++groups;
        // Ends the test if the builder never refuses a group, where the loop would otherwise run
        // on.
        ASSERT_LE(groups, FilterCriteriaFormat::MaxDepth);
    }
    EXPECT_FALSE(Builder->Row(groupRow)->AddGroupButton()->isEnabled());
    // The root counts as a level of its own, so MaxDepth - 1 groups can be nested below it.
    EXPECT_EQ(groups, FilterCriteriaFormat::MaxDepth - 1);
    // Every condition the nesting made is on the first item; a value makes them complete.
    for (int row = 0; row < Builder->RowCount(); ++row)
        if (!Builder->Row(row)->IsGroup())
            KeyClicks(Builder->Row(row)->Editor(0)->InputWidget(), QStringLiteral("a"));
    TFilterBuilder again;
    for (const TFilterField& field : OrderFieldList())
        again.AddItem(field);
    // Loading shows that the deepest tree the rows allow still lies within the depth the reader
    // accepts.
    again.LoadFromBytes(Builder->SaveToBytes());
    EXPECT_EQ(again.FilterText(), Builder->FilterText());
    EXPECT_EQ(again.RowCount(), Builder->RowCount());
}

TEST_F(FilterBuilderTest, AnIncompleteOrWrongValueIsReportedWithItsCaption)
{
    Builder->AddCondition(0, QStringLiteral("amount"));
    // A condition without a value raises an error instead of being left out, which would silently
    // widen the filter.
    EXPECT_THROW(Builder->FilterText(), EConvertError);
    // Starts like a number but is not one; the text must be refused as a whole and not shortened
    // to 100.
    KeyClicks(Builder->Row(1)->Editor(0)->InputWidget(), QStringLiteral("100 or 1"));
    try {
        (void)Builder->FilterText();
        ADD_FAILURE() << "accepted";
    } catch (const EConvertError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Сумма"))) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains(QStringLiteral("не является числом")));
    }
}

TEST_F(FilterBuilderTest, CriteriaThatDoNotFitLeaveTheBuilderEmpty)
{
    Builder->AddCondition(0, QStringLiteral("amount"));
    // The three cases fail at different stages: the bytes are not in the saved format, the field
    // is not among the items, and the value does not suit its field. The last two are well formed,
    // because saving does not check against fields. Their exception types differ, so the loop
    // accepts any.
    const QVector<QByteArray> damaged = {
        QByteArray("not criteria"),
        SaveFilterCriteria(GroupOf(Group::And, {Cond("photo", Op::IsNull)})),
        SaveFilterCriteria(GroupOf(Group::And, {Cond("amount", Op::Equal, {TVariant(QStringLiteral("abc"))})})),
    };
    for (const QByteArray& bytes : damaged) {
        EXPECT_ANY_THROW(Builder->LoadFromBytes(bytes));
        // On the first pass the builder still holds the condition added above, so this shows that
        // a failed load clears the earlier rows as well.
        EXPECT_TRUE(Builder->IsEmpty());
        EXPECT_EQ(Builder->RowCount(), 1);
    }
    // Items cleared take the conditions with them.
    Builder->AddCondition();
    Builder->ClearItems();
    EXPECT_TRUE(Builder->IsEmpty());
    EXPECT_TRUE(Builder->Items().IsEmpty());
    // With no items there is no field to put a condition on, so the result is null and callers
    // have to check for it.
    EXPECT_EQ(Builder->AddCondition(), nullptr);
}
