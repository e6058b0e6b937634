// The demo's scripts on the server database: the SQL and PASCAL operations with the library and
// its include, the JavaScript operation, the event scripts and the field-change script, as the
// embedded demo runs them.

#include "ServerTestSupport.h"

#include "scripting/ScriptTestSupport.h"
#include "bizobjects/FieldDefinitions.h"
#include "meta/MetaSchema.h"
#include "exchange/ExchangeFolders.h"
#include "startup/AppProfile.h"

using namespace ScriptTest;

namespace {

class ServerDemoScriptsTest : public TScriptFixture {
protected:
    void SetUp() override
    {
        TScriptFixture::SetUp();
        const QString uri = TPgCluster::Shared().CreateDatabase(QStringLiteral("demo"));
        CopyDemoTo(uri);
        QFile settings(SettingsFile);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(QStringLiteral("[GDII]\nDatabaseServer=%1\n").arg(uri).toUtf8());
        settings.close();
        Open();
        ASSERT_EQ(DMod->Conn().Kind(), TConnectionKind::Server);
    }

    TBizObject& Object(const QString& name) { return *GetBizObject(*DMod, name); }
};

TEST_F(ServerDemoScriptsTest, OrderOperationsInSqlAndPascal)
{
    TBizObject& orders = Object(QStringLiteral("orders"));
    orders.DataSet().First();
    const qint64 id = orders.DataSet().FieldByName(QStringLiteral("id")).AsInteger();
    const double total = Scalar(QStringLiteral("select sum(amount) from order_lines where order_id = %1").arg(id)).AsFloat();
    DMod->Conn().Execute(QStringLiteral("update orders set amount = 0 where id = %1").arg(id));
    orders.Refresh(true);

    orders.RunScript(QStringLiteral("RecalcAmount"), {TVariant(0)}, 0);
    ASSERT_EQ(Dialogs->Records().size(), 1) << Boxes();
    EXPECT_TRUE(Dialogs->Records()[0].text.contains(QStringLiteral(" руб."))) << Boxes();
    EXPECT_NEAR(Scalar(QStringLiteral("select amount from orders where id = %1").arg(id)).AsFloat(), total, 0.005);

    orders.RunScript(QStringLiteral("MarkPaid"), {TVariant(0)}, 0);
    EXPECT_EQ(Scalar(QStringLiteral("select status from orders where id = %1").arg(id)).AsString(), QStringLiteral("Оплачен"));
}

TEST_F(ServerDemoScriptsTest, ProductEventsFillTheArticleAndRefuseAPriceless)
{
    TBizObject& products = Object(QStringLiteral("products"));
    products.DataSet().Append();
    const QString article = products.DataSet().FieldByName(QStringLiteral("article")).AsString();
    EXPECT_TRUE(article.startsWith(QStringLiteral("T-"))) << article.toStdString() << Boxes();
    products.DataSet().FieldByName(QStringLiteral("name")).SetValue(TVariant(QStringLiteral("Скрепки")));
    products.DataSet().FieldByName(QStringLiteral("on_sale")).SetValue(TVariant(true));
    products.DataSet().FieldByName(QStringLiteral("price")).SetValue(TVariant(0.0));
    try {
        products.DataSet().Post();
    } catch (const EAbort&) {
    }
    EXPECT_EQ(products.DataSet().State(), TDataSetState::Insert);
    EXPECT_EQ(Dialogs->Texts(), QStringList{QStringLiteral("Товар в продаже должен иметь цену")});
    products.DataSet().FieldByName(QStringLiteral("price")).SetValue(TVariant(12.5));
    products.DataSet().Post();
    EXPECT_EQ(Scalar(QStringLiteral("select price from products where article = '%1'").arg(article)).AsFloat(), 12.5);
    EXPECT_TRUE(Scalar(QStringLiteral("select on_sale from products where article = '%1'").arg(article)).AsBoolean());
}

TEST_F(ServerDemoScriptsTest, ANewQuantityRecomputesTheLineAmountAndTheJavaScriptDiscountRuns)
{
    TBizObject& lines = Object(QStringLiteral("order_lines"));
    lines.DataSet().First();
    const double price = lines.DataSet().FieldByName(QStringLiteral("price")).AsFloat();
    lines.DataSet().Edit();
    lines.DataSet().FieldByName(QStringLiteral("quantity")).SetValue(TVariant(7));
    EXPECT_NEAR(lines.DataSet().FieldByName(QStringLiteral("amount")).AsFloat(), 7 * price, 1e-9) << Boxes();
    lines.DataSet().Post();

    const TVariant loyal =
        Scalar(QStringLiteral("select client_id from orders group by client_id having count(*) >= 3 order by client_id"));
    ASSERT_FALSE(loyal.IsNull());
    DMod->Conn().Execute(QStringLiteral("update clients set discount = 0 where id = %1").arg(loyal.AsInteger()));
    TBizObject& clients = Object(QStringLiteral("clients"));
    clients.Refresh(true);
    ASSERT_TRUE(clients.DataSet().Locate(QStringLiteral("id"), loyal));
    Dialogs->Clear();
    clients.RunScript(QStringLiteral("LoyalDiscount"), {TVariant(0)}, 0);
    ASSERT_EQ(Dialogs->Records().size(), 1) << Boxes();
    EXPECT_TRUE(Dialogs->Records()[0].text.contains(QStringLiteral("скидка 5%"))) << Boxes();
    EXPECT_EQ(Scalar(QStringLiteral("select discount from clients where id = %1").arg(loyal.AsInteger())).AsFloat(), 5.0);
}

}  // namespace

namespace {

namespace Column = Meta::FieldsColumn;

// The exchange's export reads the server's rows into a packet for the partner.
TEST_F(ServerDemoScriptsTest, ExportForWritesAPacketFromTheServerDatabase)
{
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    const bool hadHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(Dir.filePath(QStringLiteral("data-home"))));
    const QString outbox = ExchangeFoldersOf(AppName()).Outbox;
    // The exchange appends its log to "export.log" in the current folder: keep it in the test's own.
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    TBizObject& products = Object(QStringLiteral("products"));
    products.SetFieldProperty(QStringLiteral("probe"), QStringLiteral("linkobject"), TVariant(QStringLiteral("PASCAL")));
    products.SetFieldProperty(QStringLiteral("probe"), QStringLiteral("properties"),
                              TVariant(QStringLiteral("begin ExportFor(1); PrintLn('exported'); end.")));
    products.RunScript(QStringLiteral("probe"), {TVariant(0)}, 0);
    EXPECT_EQ(Output, QStringLiteral("exported\n")) << Boxes();
    EXPECT_EQ(QDir(outbox).entryList(QDir::Files).size(), 1) << outbox.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("export.log"))));
    QDir::setCurrent(previousFolder);
    if (hadHome)
        qputenv("XDG_DATA_HOME", oldHome);
    else
        qunsetenv("XDG_DATA_HOME");
}

// The field editor's statements on the server: each data type's column, and the column dropped
// with its definition.
TEST_F(ServerDemoScriptsTest, TheFieldEditorAddsAndDropsColumnsOfEveryDataType)
{
    TFieldDefinitions editor(*DMod);
    editor.Open();
    ASSERT_TRUE(editor.Objects().Locate(QStringLiteral("obj_name"), TVariant(QStringLiteral("clients"))));
    ASSERT_EQ(editor.CurrentTableName(), QStringLiteral("clients"));
    struct {
        int DataType;
        int Precession;
        TFieldKind Kind;
    } cases[] = {
        {1, 0, TFieldKind::String}, {2, 0, TFieldKind::Blob},     {3, 0, TFieldKind::Integer},
        {3, 2, TFieldKind::Float},  {4, 0, TFieldKind::DateTime}, {5, 0, TFieldKind::Boolean},
    };
    TDataSet& fields = editor.FieldDefs();
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("data type %1, decimals %2").arg(c.DataType).arg(c.Precession).toStdString());
        fields.Append();
        fields.FieldByName(Column::DisplayLabel).SetAsString(QStringLiteral("Новое"));
        fields.FieldByName(Column::DataType).SetAsInteger(c.DataType);
        fields.FieldByName(Column::Precession).SetAsInteger(c.Precession);
        const QString name = fields.FieldByName(Column::FldName).AsString();
        fields.Post();
        EXPECT_EQ(fields.State(), TDataSetState::Browse) << editor.LastFailure().toStdString() << Boxes();
        EXPECT_TRUE(DMod->ColumnExists(QStringLiteral("clients"), name));
        TDataSet column(&DMod->Conn());
        column.SetCommandText(QStringLiteral("select %1 from clients").arg(name));
        EXPECT_EQ(column.ReadFieldDefs().value(0).Kind, c.Kind);
    }
    // The last one goes again, column and definition together.
    const QString last = fields.FieldByName(Column::FldName).AsString();
    Dialogs->Clear();
    Dialogs->QueueAnswer(TMsgResult::Yes);
    fields.Delete();
    EXPECT_FALSE(DMod->ColumnExists(QStringLiteral("clients"), last)) << Boxes();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tavro_objects_fields where fld_name = '%1'").arg(last)).AsInteger(), 0);
    EXPECT_FALSE(DMod->Conn().InTransaction());
}

// The copy makes plain names in lower case, as the server folds them unquoted: a statement finds
// such a column whether it brackets, backquotes or quotes the name or writes it bare, in any case.
TEST_F(ServerDemoScriptsTest, StatementsFindAColumnWhicheverWayTheySpellItsName)
{
    auto values = [&](const QString& column) {
        TDataSet rows(&DMod->Conn());
        rows.SetCommandText(QStringLiteral("select %1 from tavro_objects order by id").arg(column));
        rows.Open();
        QStringList read;
        for (rows.First(); !rows.Eof(); rows.Next())
            read << (rows.Fields(0).IsNull() ? QStringLiteral("null") : rows.Fields(0).AsString());
        return read;
    };
    const QStringList expected = values(QStringLiteral("imageindex"));
    ASSERT_GE(expected.size(), 10);
    ASSERT_LT(expected.count(QStringLiteral("null")), expected.size()) << "the demo's objects have images";
    for (const char* spelling : {"[ImageIndex]", "`ImageIndex`", "ImageIndex", "IMAGEINDEX", "[imageindex]"}) {
        SCOPED_TRACE(spelling);
        try {
            EXPECT_EQ(values(QString::fromLatin1(spelling)), expected);
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
    }
    // The data layer's own statements spell the column as the metadata does.
    EXPECT_TRUE(DMod->ColumnExists(QStringLiteral("tavro_objects"), Meta::ObjectsColumn::ImageIndex));
}

// A field named with capitals becomes a column that statements naming it unquoted (or bracketed)
// read and write.
TEST_F(ServerDemoScriptsTest, AFieldNamedWithCapitalsIsFoundByUnquotedStatements)
{
    TFieldDefinitions editor(*DMod);
    editor.Open();
    ASSERT_TRUE(editor.Objects().Locate(QStringLiteral("obj_name"), TVariant(QStringLiteral("clients"))));
    TDataSet& fields = editor.FieldDefs();
    fields.Append();
    fields.FieldByName(Column::DisplayLabel).SetAsString(QStringLiteral("Примечание"));
    fields.FieldByName(Column::DataType).SetAsInteger(1);
    fields.FieldByName(Column::FldName).SetAsString(QStringLiteral("ShortNote"));
    fields.Post();
    ASSERT_EQ(fields.State(), TDataSetState::Browse) << editor.LastFailure().toStdString() << Boxes();
    EXPECT_TRUE(DMod->ColumnExists(QStringLiteral("clients"), QStringLiteral("ShortNote")));
    const qint64 id = Scalar(QStringLiteral("select min(id) from clients")).AsInteger();
    EXPECT_EQ(DMod->Conn().Execute(QStringLiteral("update clients set ShortNote = 'звонить' where id = %1").arg(id)), 1);
    for (const char* spelling : {"ShortNote", "shortnote", "[ShortNote]"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(
            Scalar(QStringLiteral("select %1 from clients where id = %2").arg(QString::fromLatin1(spelling)).arg(id)).AsString(),
            QStringLiteral("звонить"));
    }
}

}  // namespace
