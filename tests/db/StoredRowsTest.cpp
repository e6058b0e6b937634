// Rows are kept in memory in a compact form (short integers, texts of one byte a character where
// the characters allow it). Whatever form a value is kept in, it must read back exactly as the
// database holds it: through the cursor, through ReadRecord, one field at a time, and after an
// edit written through the data set.

#include "DbTestSupport.h"
#include "db/DataSet.h"

#include <sqlite3.h>

#include <limits>

namespace {

class StoredRowsTest : public TDbTest {
protected:
    void SetUp() override
    {
        TDbTest::SetUp();
        Conn.Execute("create table v (id integer primary key, n integer, t text(200), b blob)");
    }

    // The row as SQLite itself gives it, to compare with.
    struct TExpected {
        qint64 N = 0;
        bool NNull = true;
        QString T;
        bool TNull = true;
    };
    TExpected Direct(int id)
    {
        TExpected e;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(Conn.Handle(), "select n, t from v where id = ?1", -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, id);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        e.NNull = sqlite3_column_type(stmt, 0) == SQLITE_NULL;
        e.N = sqlite3_column_int64(stmt, 0);
        e.TNull = sqlite3_column_type(stmt, 1) == SQLITE_NULL;
        e.T = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), sqlite3_column_bytes(stmt, 1));
        sqlite3_finalize(stmt);
        return e;
    }
};

TEST_F(StoredRowsTest, EveryIntegerAndTextReadsBackAsStored)
{
    constexpr qint64 Min64 = std::numeric_limits<qint64>::min(), Max64 = std::numeric_limits<qint64>::max();
    const qint64 integers[] = {0,     1,          -1,           127,           128,           -128,   -129,
                               255,   256,        32767,        32768,         -32768,        -32769, 65535,
                               65536, 2147483647, 2147483648LL, -2147483648LL, -2147483649LL, Max64,  Min64};
    // Texts as SQL literals: plain ASCII, Latin-1 letters, Cyrillic (Ё and ё at the block's edges),
    // Cyrillic mixed with Latin-1 (which no single byte table holds), other scripts, a character
    // outside the basic plane, bytes that are not UTF-8, the empty text and null.
    const char* texts[] = {"'abc 123'",
                           "'café Æble ÿ'",
                           "'Привет, Ёлка и ёж'",
                           "'Ѐ Џ ѐ џ'",
                           "'Ёжик café'",
                           "'αβγ'",
                           "'漢字'",
                           "'😀 x'",
                           "cast(x'c0af41' as text)",
                           "cast(x'41c3' as text)",
                           "cast(x'd0' as text)",
                           "''",
                           "null",
                           "'Ӓ'",
                           "'a' || char(1024) || char(1119) || char(1120)"};
    int id = 0;
    Conn.BeginTrans();
    for (qint64 n : integers)
        Conn.Execute(QStringLiteral("insert into v (id, n, t) values (%1, %2, null)").arg(++id).arg(n));
    for (const char* t : texts)
        Conn.Execute(QStringLiteral("insert into v (id, n, t) values (%1, null, %2)").arg(++id).arg(QString::fromUtf8(t)));
    Conn.CommitTrans();

    TDataSet ds(&Conn);
    ds.SetCommandText(QStringLiteral("select id, n, t from v order by id"));
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), id);
    for (int row = 1; !ds.Eof(); ds.Next(), ++row) {
        SCOPED_TRACE(row);
        const TExpected e = Direct(row);
        ASSERT_EQ(ds.FieldByName(QStringLiteral("n")).IsNull(), e.NNull);
        if (!e.NNull) {
            EXPECT_EQ(ds.FieldByName(QStringLiteral("n")).Value().AsInteger(), e.N);
        }
        ASSERT_EQ(ds.FieldByName(QStringLiteral("t")).IsNull(), e.TNull);
        if (!e.TNull) {
            EXPECT_EQ(ds.FieldByName(QStringLiteral("t")).AsString(), e.T);
        }

        // Without moving the cursor: the whole record, and each field alone.
        TVariantArray values;
        ASSERT_TRUE(ds.ReadRecord(row, values));
        for (int f = 0; f < ds.FieldCount(); ++f) {
            TVariant one;
            ASSERT_TRUE(ds.ReadRecordValue(row, f, one));
            EXPECT_EQ(one.Type(), values[f].Type()) << f;
            EXPECT_EQ(one.IsNull() ? QString() : one.AsString(), values[f].IsNull() ? QString() : values[f].AsString()) << f;
            EXPECT_EQ(values[f].IsNull(), ds.Fields(f).IsNull()) << f;
        }
    }
    TVariant none;
    EXPECT_FALSE(ds.ReadRecordValue(id + 1, 0, none));
    EXPECT_FALSE(ds.ReadRecordValue(1, ds.FieldCount(), none));
}

TEST_F(StoredRowsTest, EditedValuesAreKeptAndWrittenAsGiven)
{
    Conn.Execute("insert into v (id, n, t) values (1, 5, 'старое')");
    struct Case {
        qint64 n;
        QString t;
    } cases[] = {
        {-129, QStringLiteral("новое ЁЖ")},
        {70000, QStringLiteral("naïve")},
        {-2147483648LL, QStringLiteral("ёж café")},
        {3, QString()},
        {100, QStringLiteral("𝄞")},
    };
    TDataSet ds(&Conn);
    ds.SetCommandText(QStringLiteral("select id, n, t from v"));
    ds.Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t.toStdString());
        ds.Edit();
        ds.FieldByName(QStringLiteral("n")).SetValue(TVariant(c.n));
        ds.FieldByName(QStringLiteral("t")).SetValue(c.t.isNull() ? TVariant::Null() : TVariant(c.t));
        ds.Post();
        // The row kept in memory, read without the cursor, and the database's own row.
        TVariantArray values;
        ASSERT_TRUE(ds.ReadRecord(1, values));
        EXPECT_EQ(values[1].AsInteger(), c.n);
        EXPECT_EQ(values[2].IsNull(), c.t.isNull());
        if (!c.t.isNull()) {
            EXPECT_EQ(values[2].AsString(), c.t);
        }
        const TExpected e = Direct(1);
        EXPECT_EQ(e.N, c.n);
        EXPECT_EQ(e.TNull, c.t.isNull());
        EXPECT_EQ(e.T, c.t.isNull() ? QString() : c.t);
    }
}

}  // namespace
