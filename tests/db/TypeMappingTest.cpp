/*
 * Checks how column types translate in both directions: a declared type name gives a kind and a
 * size, and a kind gives a declared name that must parse back to itself. A last test covers the
 * text a date value is stored as for a column of a given kind. The tests run plain functions over
 * tables of cases and share no state, so a new case is one more row.
 */
#include "db/FieldKind.h"
#include "util/DateTime.h"

#include <QDateTime>

#include <gtest/gtest.h>

TEST(TypeMappingTest, DeclaredTypeNamesGiveKindsAndSizes)
{
    // Only the String rows expect a size: "TEXT" without a length gives 255, while the numbers of
    // "numeric(10,2)" are dropped and give 0. An empty or unknown name is no error but falls to
    // Variant.
    struct Case {
        const char* declared;
        TFieldKind kind;
        int size;
    } cases[] = {
        {"text(50)", TFieldKind::String, 50},
        {"TEXT", TFieldKind::String, 255},
        {"varchar(10)", TFieldKind::String, 10},
        {"char(3)", TFieldKind::String, 3},
        {"nvarchar (12)", TFieldKind::String, 12},
        {"memo", TFieldKind::Memo, 0},
        {"longtext", TFieldKind::Memo, 0},
        {"integer", TFieldKind::Integer, 0},
        {"INT", TFieldKind::Integer, 0},
        {"long", TFieldKind::Integer, 0},
        {"smallint", TFieldKind::Smallint, 0},
        {"byte", TFieldKind::Word, 0},
        {"float", TFieldKind::Float, 0},
        {"double", TFieldKind::Float, 0},
        {"double precision", TFieldKind::Float, 0},
        {"real", TFieldKind::Float, 0},
        {"numeric(10,2)", TFieldKind::Float, 0},
        {"currency", TFieldKind::Currency, 0},
        {"datetime", TFieldKind::DateTime, 0},
        {"date", TFieldKind::Date, 0},
        {"time", TFieldKind::Time, 0},
        {"bit", TFieldKind::Boolean, 0},
        {"boolean", TFieldKind::Boolean, 0},
        {"yesno", TFieldKind::Boolean, 0},
        {"image", TFieldKind::Blob, 0},
        {"blob", TFieldKind::Blob, 0},
        {"longbinary", TFieldKind::Blob, 0},
        {"counter", TFieldKind::AutoInc, 0},
        {"autoincrement", TFieldKind::AutoInc, 0},
        {"", TFieldKind::Variant, 0},
        {"whatever", TFieldKind::Variant, 0},
    };
    for (const auto& c : cases) {
        TColumnType type = ColumnTypeFromDeclaredType(QString::fromUtf8(c.declared));
        EXPECT_EQ(type.Kind, c.kind) << c.declared;
        EXPECT_EQ(type.Size, c.size) << c.declared;
    }
}

// A new column declared with a kind's own type name reads back as that kind (and a text as its size).
TEST(TypeMappingTest, EachKindsColumnTypeReadsBackAsTheKind)
{
    for (const TFieldKindTraits& traits : FieldKinds) {
        // 40 differs from 255, the size a text without a length gets, so a size lost on the way
        // out or back would show.
        const QString declared = ColumnTypeOfKind(traits.Kind, 40);
        // These two kinds have no type name to declare. An empty name reads back as Variant, so
        // Unknown could not survive the round trip.
        if (traits.Kind == TFieldKind::Unknown || traits.Kind == TFieldKind::Variant) {
            EXPECT_TRUE(declared.isEmpty()) << traits.Name;
            continue;
        }
        const TColumnType type = ColumnTypeFromDeclaredType(declared);
        EXPECT_EQ(type.Kind, traits.Kind) << declared.toStdString();
        EXPECT_EQ(type.Size, traits.Kind == TFieldKind::String ? 40 : 0) << declared.toStdString();
    }
    EXPECT_EQ(ColumnTypeOfKind(TFieldKind::String, 255), QStringLiteral("varchar(255)"));
}

// A date kind's value is stored as the text of its kind; any other kind stores the full date and time.
TEST(TypeMappingTest, DateKindsStoreTheTextOfTheirKind)
{
    // The single digits check the padding: minute 5 and second 7 become "05:07". Milliseconds are
    // written only when there are some, hence the second value.
    const TDateTime at = EncodeDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7)));
    const TDateTime withMilliseconds = EncodeDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7, 250)));
    const struct {
        TDateTime Value;
        TFieldKind Kind;
        const char* Text;
    } cases[] = {
        {at, TFieldKind::Date, "2024-02-29"},
        {at, TFieldKind::Time, "13:05:07"},
        {withMilliseconds, TFieldKind::Time, "13:05:07.250"},
        {at, TFieldKind::DateTime, "2024-02-29 13:05:07"},
        {at, TFieldKind::Variant, "2024-02-29 13:05:07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredDateText(c.Value, c.Kind).toStdString(), c.Text) << FieldKindName(c.Kind).toStdString();
}
