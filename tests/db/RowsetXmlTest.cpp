#include "DbTestSupport.h"
#include "db/DataSet.h"
#include "util/Exceptions.h"

#include <QFile>

namespace {

class RowsetXmlTest : public TDbTest {
protected:
    QString Write(const QString& name, const QByteArray& content)
    {
        QString path = FDir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
};

const char* const kHeader =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
    "  xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n";

}  // namespace

TEST_F(RowsetXmlTest, SavedFileLoadsWithNamesTypesValuesAndNulls)
{
    Conn.Execute("create table t (id integer primary key, name text(20), \"two words\" int, price currency, "
                 "f double, born date, at time, seen datetime, ok yesno, pic image, note memo)");
    Conn.Execute(
        "insert into t values (1, 'Ёж & <\"кот\">', 5, 12.3456, 0.1, '2001-02-03', '04:05:06', '2020-01-02 03:04:05.250', 1, x'00ff10', 'a\nb'),"
        "(2, null, null, null, null, null, null, null, null, null, null)");
    TDataSet source(&Conn);
    source.SetCommandText("select t.*, id * 2 as twice from t order by id");
    source.Open();
    QString path = FDir.filePath("saved.xml");
    source.SaveToFile(path);

    TDataSet loaded;
    loaded.LoadFromFile(path);
    ASSERT_EQ(loaded.FieldNames(), source.FieldNames());
    ASSERT_EQ(loaded.RecordCount(), 2);
    for (int i = 0; i < source.FieldCount(); ++i) {
        TFieldKind expected = source.Fields(i).Kind() == TFieldKind::Variant ? TFieldKind::LargeInt : source.Fields(i).Kind();
        EXPECT_EQ(loaded.Fields(i).Kind(), expected) << source.Fields(i).FieldName().toStdString();
    }
    for (source.First(); !source.Eof(); source.Next(), loaded.Next())
        for (int i = 0; i < source.FieldCount(); ++i)
            EXPECT_EQ(loaded.Fields(i).Value(), source.Fields(i).Value())
                << source.Fields(i).FieldName().toStdString() << " " << loaded.Fields(i).Value().DebugText().toStdString();
    EXPECT_EQ(loaded.FieldByName("name").Size(), 20);
    // A loaded data set is edited in memory.
    loaded.First();
    loaded.Edit();
    loaded.FieldByName("name").SetAsString("new");
    loaded.Post();
    EXPECT_EQ(loaded.FieldByName("name").AsString(), "new");
}

TEST_F(RowsetXmlTest, WritesTheRowsetFormItself)
{
    Conn.Execute("create table t (id integer primary key, name text(10)); insert into t values (1, 'a'), (2, null)");
    TDataSet ds(&Conn);
    ds.SetCommandText("select * from t");
    ds.Open();
    QString path = FDir.filePath("form.xml");
    ds.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("xmlns:rs=\"urn:schemas-microsoft-com:rowset\""));
    EXPECT_TRUE(text.contains("<s:AttributeType name=\"name\" rs:number=\"2\""));
    EXPECT_TRUE(text.contains("dt:type=\"string\" dt:maxLength=\"10\""));
    EXPECT_TRUE(text.contains("<z:row id=\"1\" name=\"a\"/>"));
    EXPECT_TRUE(text.contains("<z:row id=\"2\"/>"));
}

TEST_F(RowsetXmlTest, LoadsAFileInTheFormOthersWrite)
{
    QByteArray content =
        QByteArray(kHeader)
        + "<s:Schema id='RowsetSchema'>\n"
          " <s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n"
          "  <s:AttributeType name='ID' rs:number='1' rs:basetable='t' rs:basecolumn='ID' rs:keycolumn='true' rs:autoincrement='true'>\n"
          "   <s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' rs:maybenull='false'/>\n"
          "  </s:AttributeType>\n"
          "  <s:AttributeType name='c1' rs:name='Full name' rs:number='2' rs:nullable='true' rs:writeunknown='true'>\n"
          "   <s:datatype dt:type='string' dt:maxLength='50'/>\n"
          "  </s:AttributeType>\n"
          "  <s:AttributeType name='Sum' rs:number='3' rs:nullable='true'>\n"
          "   <s:datatype dt:type='i8' rs:dbtype='currency' dt:maxLength='8' rs:precision='19' rs:fixedlength='true'/>\n"
          "  </s:AttributeType>\n"
          "  <s:AttributeType name='When' rs:number='4' rs:nullable='true'>\n"
          "   <s:datatype dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16' rs:fixedlength='true'/>\n"
          "  </s:AttributeType>\n"
          "  <s:extends type='rs:rowbase'/>\n"
          " </s:ElementType>\n"
          "</s:Schema>\n"
          "<rs:data>\n"
          " <z:row ID='1' c1='Пётр' Sum='10.5' When='2003-04-05T06:07:08'/>\n"
          " <z:row ID='2'/>\n"
          " <rs:insert><z:row ID='3' c1='new'/></rs:insert>\n"
          " <rs:update><rs:original><z:row ID='4' c1='old'/></rs:original><z:row ID='4' c1='changed'/></rs:update>\n"
          "</rs:data>\n"
          "</xml>\n";
    TDataSet ds;
    ds.LoadFromFile(Write("ado.xml", content));
    EXPECT_EQ(ds.FieldNames(), (QStringList{"ID", "Full name", "Sum", "When"}));
    EXPECT_EQ(ds.FieldByName("ID").Kind(), TFieldKind::AutoInc);
    EXPECT_EQ(ds.FieldByName("Full name").AsString(), "Пётр");
    EXPECT_EQ(ds.FieldByName("Sum").Value().CurrencyScaled(), 105000);
    EXPECT_EQ(DecodeDateTime(ds.FieldByName("When").AsDateTime()), QDateTime(QDate(2003, 4, 5), QTime(6, 7, 8)));
    ds.Next();
    EXPECT_TRUE(ds.FieldByName("Full name").IsNull());
    ASSERT_EQ(ds.RecordCount(), 4);
    ds.Last();
    EXPECT_EQ(ds.FieldByName("Full name").AsString(), "changed");
}

TEST_F(RowsetXmlTest, DamagedFilesAreRejectedWithAClearError)
{
    const QByteArray schema = QByteArray(kHeader)
                              + "<s:Schema id='RowsetSchema'><s:ElementType name='row'>"
                                "<s:AttributeType name='n'><s:datatype dt:type='int'/></s:AttributeType>"
                                "<s:AttributeType name='d'><s:datatype dt:type='dateTime'/></s:AttributeType>"
                                "<s:AttributeType name='b'><s:datatype dt:type='bin.hex'/></s:AttributeType>"
                                "</s:ElementType></s:Schema>";
    struct Case {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"empty", ""},
        {"not xml", "hello"},
        {"other root", "<root/>"},
        {"truncated", schema + "<rs:data><z:row n='1'"},
        {"no columns", QByteArray(kHeader) + "<rs:data/></xml>"},
        {"bad integer", schema + "<rs:data><z:row n='x1'/></rs:data></xml>"},
        {"bad date", schema + "<rs:data><z:row d='2001-13-45'/></rs:data></xml>"},
        {"bad hex", schema + "<rs:data><z:row b='0g'/></rs:data></xml>"},
        {"odd hex", schema + "<rs:data><z:row b='abc'/></rs:data></xml>"},
        {"unknown column", schema + "<rs:data><z:row q='1'/></rs:data></xml>"},
        {"row outside data", schema + "<z:row n='1'/></xml>"},
    };
    for (const auto& c : cases) {
        TDataSet ds;
        EXPECT_THROW(ds.LoadFromFile(Write("bad.xml", c.content)), EReadError) << c.name;
        EXPECT_FALSE(ds.Active()) << c.name;
    }
    TDataSet ds;
    EXPECT_THROW(ds.LoadFromFile(FDir.filePath("missing.xml")), EFOpenError);
}

// Flipped bytes and cut files either load or raise the reader's error; nothing else escapes.
TEST_F(RowsetXmlTest, DamagedCopiesOfAGoodFileNeverCrashTheReader)
{
    Conn.Execute("create table t (id integer primary key, name text(20), d datetime, b image, m currency)");
    Conn.Execute("insert into t values (1, 'Кот', '2020-01-02 03:04:05', x'0102', 1.5), (2, null, null, null, null)");
    TDataSet source(&Conn);
    source.SetCommandText("select * from t");
    source.Open();
    QString good = FDir.filePath("good.xml");
    source.SaveToFile(good);
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = original;
        if (round % 3 == 0) {
            damaged.truncate(qsizetype(next() % quint32(original.size())));
        } else {
            for (int flips = 1 + int(next() % 4); flips > 0; --flips)
                damaged[qsizetype(next() % quint32(damaged.size()))] = char(next() & 0xff);
        }
        TDataSet ds;
        try {
            ds.LoadFromFile(Write("damaged.xml", damaged));
            for (ds.First(); !ds.Eof(); ds.Next())
                for (int i = 0; i < ds.FieldCount(); ++i)
                    ds.Fields(i).DisplayText();
        } catch (const EReadError&) {
        } catch (const Exception& e) {
            ADD_FAILURE() << "round " << round << ": " << e.ClassName() << " " << e.Message().toStdString();
        }
    }
}
