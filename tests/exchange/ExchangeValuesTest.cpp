// Values between two installations through real packet files: every field kind arrives with the
// sender's value and storage class, values that do not match their column's declared kind travel
// as they are, a value no packet can carry stops the export naming its row, and columns that
// cannot be written here are skipped.

#include "Installation.h"

#include "db/DataSet.h"
#include "exchange/ObjectBodyReader.h"
#include "util/Exceptions.h"
#include "util/UserInteraction.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QString kOffice = QStringLiteral("{0FF1CE00-0000-4000-8000-000000000001}");
const QString kBranch = QStringLiteral("{B8A4C400-0000-4000-8000-000000000002}");
const QString kKindsGuid = QStringLiteral("{1D5D1000-0000-4000-8000-00000000000D}");

// One column of every field kind the system declares, and a column without a declared type.
const char kKindsTable[] =
    "create table kinds (id integer primary key, i integer, big bigint, small smallint, f float, cur currency, "
    "b bit, t text(40), m memo, d date, tm time, dt datetime, g char(38), bl blob, v, "
    "sf_version integer, sf_guid char(38), sf_srcsysid integer, sf_srcrowid integer)";
const char* const kValueColumns[] = {"i", "big", "small", "f", "cur", "b", "t", "m", "d", "tm", "dt", "g", "bl", "v"};

class ExchangeValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (TInstallation* side : {&Office, &Branch}) {
            side->Exec(QString::fromLatin1(kKindsTable));
            side->Exec(QStringLiteral("insert into tavro_objects (obj_name, table_name, caption, sf_guid) values "
                                      "('kinds', 'kinds', 'Kinds', '%1')")
                           .arg(kKindsGuid));
        }
        Office.AddRecipient(1, kBranch);
        Office.Configure(1,
                         int(Office.Scalar(QStringLiteral("select id from tavro_objects where obj_name='kinds'")).AsInteger()));
        Branch.AddRecipient(5, kOffice);
    }

    void Exchange()
    {
        Office.Exchange().ExportFor(1);
        const QString outbox = Office.Exchange().OutboxFolder();
        for (const QString& name : QDir(outbox).entryList(QDir::Files)) {
            const QString target = Branch.Exchange().InboxFolder() + name;
            QFile::remove(target);
            ASSERT_TRUE(QFile::copy(outbox + name, target));
            QFile::remove(outbox + name);
        }
        Branch.Exchange().ImportAll();
        ASSERT_TRUE(FDialogs->Records().isEmpty()) << FDialogs->Texts().join(QLatin1Char('\n')).toStdString();
    }

    // Every value column of the rows as the database holds them: the value quoted as SQL
    // writes it, and its storage class.
    static QString Stored(TInstallation& side, const QString& idColumn)
    {
        QStringList columns;
        for (const char* column : kValueColumns)
            columns << QStringLiteral("quote(%1) || ':' || typeof(%1)").arg(QLatin1String(column));
        TDataSet query(&side.Conn);
        query.SetCommandText(QStringLiteral("select %1, %2 from kinds where %1 is not null order by %1")
                                 .arg(idColumn, columns.join(QStringLiteral(", "))));
        query.Open();
        QStringList rows;
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList values;
            for (int i = 0; i < query.FieldCount(); ++i)
                values << query.Fields(i).AsString();
            rows << values.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }

    TInstallation Office{kOffice};
    TInstallation Branch{kBranch};
    TScopedDialogs FDialogs;
};

TEST_F(ExchangeValuesTest, EveryFieldKindArrivesWithTheSendersValueAndStorageClass)
{
    Office.Exec(QStringLiteral(
        "insert into kinds (id, i, big, small, f, cur, b, t, m, d, tm, dt, g, bl, v, sf_version) values "
        "(1, 42, 5000000000, -7, 2.5, 12.3456, 1, 'Чай', 'строка 1' || char(10) || 'строка 2', '2026-03-07', '10:15:30', "
        "'2026-03-07 10:15:00', '{0A1B2C3D-0000-4000-8000-000000000001}', x'00FF10', 'free', 1), "
        "(2, 0, -1, 0, -0.125, 0, 0, '', '', '1900-01-01', '00:00:00', '1999-12-31 23:59:59.5', '', x'', 3.75, 1), "
        "(3, null, null, null, null, null, null, null, null, null, null, null, null, null, null, 1)"));
    Exchange();

    EXPECT_EQ(Stored(Branch, QStringLiteral("sf_srcrowid")), Stored(Office, QStringLiteral("id")));
    EXPECT_EQ(Branch.Scalar(QStringLiteral("select group_concat(sf_srcrowid) from kinds where b = 1")).AsString(),
              QStringLiteral("1"))
        << "a true bit is stored as 1";
    EXPECT_EQ(Branch.Scalar(QStringLiteral("select group_concat(sf_srcrowid) from kinds where b = 0")).AsString(),
              QStringLiteral("2"));
}

// Values whose storage class is not the one of their column's declared kind travel as they are.
TEST_F(ExchangeValuesTest, AValueUnlikeItsColumnsKindIsStoredAsItIs)
{
    Office.Exec(QStringLiteral(
        "insert into kinds (id, i, big, small, f, cur, b, t, m, d, tm, dt, g, bl, v, sf_version) values "
        "(1, 2.5, 'not a number', 70000, 'text in a float', 12.34567, 5, x'0102', 17, '07.03.2026', '25:00', "
        "'2026-03-07 00:00:00', x'FF', 'text in a blob', x'AB', 1), "
        "(2, 5000000000, 9223372036854775807, 1, 1e300, 922337203685477, -1, 3.5, x'00', 20260307, 0.5, "
        "'2026-03-07T10:15:00', 42, 7, null, 1), "
        "(3, 7, 8, 9, 10.5, 11, 1, 'plain', 'plain', '2026-03-07', '10:15:30', '2026-03-07 10:15:00', 'g', x'01', 1, 1)"));
    Exchange();
    EXPECT_EQ(Stored(Branch, QStringLiteral("sf_srcrowid")), Stored(Office, QStringLiteral("id")));
}

// A text that is not UTF-8 cannot travel in a packet: the export stops with a message naming the
// table, the row and the column, logs it, and sends nothing; once the row is mended it goes.
TEST_F(ExchangeValuesTest, AValueNoPacketCanHoldStopsTheExportNamingItsRow)
{
    Office.Exec(QStringLiteral("insert into kinds (id, t, sf_version) values (1, 'fine', 1), (7, cast(x'C328' as text), 1)"));
    try {
        Office.Exchange().ExportFor(1);
        ADD_FAILURE() << "the export went through";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Export: the value of column \"t\" in the row with id 7 of table \"kinds\" "
                                              "cannot be sent: its text is not valid UTF-8"));
    }
    EXPECT_TRUE(QDir(Office.Exchange().OutboxFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(Office.Scalar(QStringLiteral("select fld_lastversion from tavro_exch_config")).IsEmptyOrNull());
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(Office.LogPath())).contains(QStringLiteral("row with id 7 of table \"kinds\"")));

    Office.Exec(QStringLiteral("update kinds set t='mended' where id=7"));
    Exchange();
    EXPECT_EQ(Branch.Scalar(QStringLiteral("select group_concat(t) from kinds")).AsString(), QStringLiteral("fine,mended"));
}

// A packet column the recipient cannot write is left out, whatever makes it so, and the rest of
// the row arrives.
TEST_F(ExchangeValuesTest, ColumnsThatCannotBeWrittenHereAreSkipped)
{
    struct Case {
        const char* what;
        const char* branchColumn;  // nullptr: the branch lacks the column
        const char* expected;
    } cases[] = {
        {"virtual generated column", "extra integer generated always as (i * 2) virtual", "84"},
        {"stored generated column", "extra integer generated always as (i + 1) stored", "43"},
        {"missing column", nullptr, nullptr},
    };
    Office.Exec(QStringLiteral("alter table kinds add column extra integer"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Office.Exec(QStringLiteral("delete from kinds"));
        Office.Exec(QStringLiteral("insert into kinds (id, i, t, extra, sf_version) values (1, 42, 'row', 5, 1)"));
        Office.Exec(QStringLiteral("update tavro_exch_config set fld_lastversion=null"));
        Branch.Exec(QStringLiteral("drop table kinds"));
        QString table = QString::fromLatin1(kKindsTable);
        if (c.branchColumn)
            table.replace(QStringLiteral("sf_srcrowid integer)"),
                          QStringLiteral("sf_srcrowid integer, %1)").arg(QLatin1String(c.branchColumn)));
        Branch.Exec(table);
        Exchange();
        EXPECT_EQ(Branch.Scalar(QStringLiteral("select i || '|' || t from kinds")).AsString(), QStringLiteral("42|row"));
        if (c.expected) {
            EXPECT_EQ(Branch.Scalar(QStringLiteral("select extra from kinds")).AsString(), QLatin1String(c.expected));
        }
    }
}

}  // namespace

namespace {

// Table names come from the metadata and reach the statements only as quoted identifiers: a
// keyword, blanks and quotes in them are names, not SQL, on both sides and in the link pass.
TEST_F(ExchangeValuesTest, TableNamesFromTheMetadataAreQuotedIdentifiers)
{
    const QString parents = QStringLiteral("group");
    const QString children = QStringLiteral("клиенты \"А\"; drop table kinds");
    for (TInstallation* side : {&Office, &Branch}) {
        for (const QString& name : {parents, children}) {
            QString quoted = name;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            side->Exec(QStringLiteral("create table \"%1\" (id integer primary key, name text(20), parent_id integer, "
                                      "sf_version integer, sf_srcsysid integer, sf_srcrowid integer)")
                           .arg(quoted));
            QString literal = name;
            literal.replace(QLatin1Char('\''), QStringLiteral("''"));
            side->Exec(QStringLiteral(
                           "insert into tavro_objects (obj_name, table_name, caption, sf_guid) values ('%1', '%1', '%1', '{%2}')")
                           .arg(literal, name == parents ? QStringLiteral("P") : QStringLiteral("C")));
        }
        side->Exec(
            QStringLiteral("insert into tavro_objects_fields (obj_id, fld_name, fld_type, data_type, displaylabel, linkobject) "
                           "select id, 'parent_id', 1, 3, 'parent', 'group' from tavro_objects where sf_guid='{C}'"));
    }
    Office.Exec(QStringLiteral("delete from tavro_exch_config"));
    for (const char* guid : {"{P}", "{C}"})
        Office.Configure(
            1, int(Office.Scalar(QStringLiteral("select id from tavro_objects where sf_guid='%1'").arg(QLatin1String(guid)))
                       .AsInteger()));
    Office.Exec(QStringLiteral("insert into \"group\" (id, name, sf_version) values (1, 'g', 1)"));
    Office.Exec(QStringLiteral(
        "insert into \"клиенты \"\"А\"\"; drop table kinds\" (id, name, parent_id, sf_version) values (5, 'c', 1, 1)"));
    Exchange();
    EXPECT_EQ(Branch
                  .Scalar(QStringLiteral("select c.name || '>' || g.name from \"клиенты \"\"А\"\"; drop table kinds\" c "
                                         "join \"group\" g on g.id = c.parent_id"))
                  .AsString(),
              QStringLiteral("c>g"));
    EXPECT_FALSE(Branch.Conn.ColumnNames(QStringLiteral("kinds")).isEmpty()) << "no name ran as SQL";
}

}  // namespace

// Each field kind travels as the packet kind of the same name; the kinds without a type of their
// own travel as Variant.
TEST(ExchangePacketKindTest, EachFieldKindTravelsAsThePacketKindOfItsName)
{
    for (const TFieldKindTraits& traits : FieldKinds) {
        const TPacketFieldKind packetKind = PacketKindOf(traits.Kind);
        if (traits.Kind == TFieldKind::Unknown || traits.Kind == TFieldKind::Variant)
            EXPECT_EQ(packetKind, TPacketFieldKind::Variant) << traits.Name;
        else
            EXPECT_EQ(PacketFieldKindName(packetKind), FieldKindName(traits.Kind));
    }
}
