// The demo's scripts run on a copy of the demo database: each language, the library with its
// include, the event scripts that fill a field and refuse a post, the field-change script and the
// button script.

#include "ScriptTestSupport.h"

#include "exchange/ExchangeFolders.h"
#include "scripting/ConsoleDialogs.h"
#include "startup/AppProfile.h"
#include "util/Shell.h"

#include <QDir>

#include <deque>

using namespace ScriptTest;

// Runs the demo database's own scripts through its business objects and checks what they leave in
// the recorded message boxes, the data sets and the database. SetUp puts a new copy of the built
// demo in place before opening it, so a test may post and update without touching the original.
// Object reaches a business object of the open module, and RunOnProducts plants a script text as
// an entry of one and runs it by RunScript, the same call the demo's entries are run by. Where a
// test changes rows directly over the connection, it refreshes the object before going on, since
// the data set would still hold the old rows.
class DemoScriptsTest : public TScriptFixture {
protected:
    void SetUp() override
    {
        TScriptFixture::SetUp();
        const QString demo = QStringLiteral(GMD_BINARY_DIR "/bin/gmd-demo.sqlite");
        // A fatal failure here makes GoogleTest skip the test body, though TearDown still runs.
        ASSERT_TRUE(QFileInfo::exists(demo)) << "build the gmd_demo target first";
        // QFile::copy does not overwrite, so a file already at this path would make it fail.
        // Removing one that is not there is harmless, so the result is not looked at.
        QFile::remove(Database);
        ASSERT_TRUE(QFile::copy(demo, Database));
        // The copy takes over the permissions of its source, and a read-only demo file would make
        // the posts fail.
        QFile::setPermissions(Database, QFile::ReadOwner | QFile::WriteOwner);
        Open();
    }
    void TearDown() override
    {
        // An opener set by a test may hold references to that test's locals, which are gone by
        // now.
        SetShellOpener(nullptr);
        TScriptFixture::TearDown();
    }

    // The result is dereferenced at once, so the name must be that of an object in the module.
    TBizObject& Object(const QString& name) { return *GetBizObject(*DMod, name); }

    // A PASCAL text run as an entry of the products object.
    void RunOnProducts(const QString& text)
    {
        TBizObject& products = Object(QStringLiteral("products"));
        // The entry is made of two properties: linkobject names the language and properties holds
        // the text. Both must be in place before RunScript looks the entry up by its name.
        products.SetFieldProperty(QStringLiteral("probe"), QStringLiteral("linkobject"), TVariant(QStringLiteral("PASCAL")));
        products.SetFieldProperty(QStringLiteral("probe"), QStringLiteral("properties"), TVariant(text));
        products.RunScript(QStringLiteral("probe"), {TVariant(0)}, 0);
    }
};

TEST_F(DemoScriptsTest, OrderOperationsInSqlAndPascalWithTheLibraryAndTheInclude)
{
    TBizObject& orders = Object(QStringLiteral("orders"));
    orders.DataSet().First();
    const TVariant id = orders.DataSet().FieldByName(QStringLiteral("id")).Value();
    // Summed from the lines before the amount is wiped, so the expected value does not depend on
    // the script under test.
    const double total =
        Scalar(QStringLiteral("select sum(amount) from order_lines where order_id = %1").arg(id.AsInteger())).AsFloat();
    // With the amount at zero, a script that does nothing cannot pass.
    DMod->Conn().Execute(QStringLiteral("update orders set amount = 0 where id = %1").arg(id.AsInteger()));
    orders.Refresh(true);

    orders.RunScript(QStringLiteral("RecalcAmount"), {TVariant(0)}, 0);
    ASSERT_EQ(Dialogs->Records().size(), 1) << Boxes();
    EXPECT_TRUE(Dialogs->Records()[0].text.contains(QStringLiteral(" руб."))) << Boxes();
    EXPECT_TRUE(Dialogs->Records()[0].text.contains(QStringLiteral("копе"))) << Boxes();
    // Half a kopeck of tolerance absorbs floating-point noise and still catches an error of one
    // kopeck.
    EXPECT_NEAR(Scalar(QStringLiteral("select amount from orders where id = %1").arg(id.AsInteger())).AsFloat(), total, 0.005);

    orders.RunScript(QStringLiteral("MarkPaid"), {TVariant(0)}, 0);
    EXPECT_EQ(Scalar(QStringLiteral("select status from orders where id = %1").arg(id.AsInteger())).AsString(),
              QStringLiteral("Оплачен"));
}

TEST_F(DemoScriptsTest, ClientDiscountAsksAValueAndAClientAndWalksTheJournal)
{
    TBizObject& orders = Object(QStringLiteral("orders"));
    // Clients are ordered by name, which the operation leaves alone, so the same row is read
    // before and after.
    const QString firstClient = QStringLiteral("select discount from clients order by name limit 1");

    // Without anyone to answer, the operation ends at its first question and changes nothing.
    const TVariant before = Scalar(firstClient);
    orders.RunScript(QStringLiteral("ClientDiscount"), {TVariant(0)}, 0);
    ASSERT_EQ(Dialogs->Records().size(), 1) << Boxes();
    EXPECT_TRUE(Dialogs->Records()[0].text.contains(QStringLiteral("no user interface"))) << Boxes();
    EXPECT_EQ(Scalar(firstClient), before);

    // Answered on a terminal: 12 percent for the first client of the list.
    std::deque<QString> answers{QStringLiteral("12"), QStringLiteral("1")};
    TConsole console;
    // Set by hand, since the test has no real terminal behind its console.
    console.Interactive = true;
    console.ReadLine = [&answers]() -> std::optional<QString> {
        // Running out of answers reads as the end of input, so an unexpected further question
        // neither blocks nor takes from an empty queue.
        if (answers.empty())
            return std::nullopt;
        const QString line = answers.front();
        answers.pop_front();
        return line;
    };
    console.Write = [](const QString&) {};
    TConsoleDialogs dialogs(console);
    // From here the questions go to the console, while the closing message still arrives in the
    // recorder, as the check of its records shows.
    SetScriptDialogs(&dialogs);
    Dialogs->Clear();
    orders.RunScript(QStringLiteral("ClientDiscount"), {TVariant(0)}, 0);
    // The console dialogs are a local object, so they are taken out before they go out of scope.
    SetScriptDialogs(nullptr);
    // Nothing left over means that both the value and the client were asked for.
    EXPECT_TRUE(answers.empty());
    ASSERT_EQ(Dialogs->Records().size(), 1) << Boxes();
    EXPECT_TRUE(Dialogs->Records()[0].text.contains(QStringLiteral("скидка 12% (записей журнала: 10000)"))) << Boxes();
    EXPECT_EQ(Scalar(firstClient).AsFloat(), 12.0);
}

TEST_F(DemoScriptsTest, ProductEventsFillTheArticleAndRefuseAPriceless)
{
    TBizObject& products = Object(QStringLiteral("products"));
    products.DataSet().Append();
    // The event script has filled the field on Append, before anything else is set. The article
    // also finds the row again after the post.
    const QString article = products.DataSet().FieldByName(QStringLiteral("article")).AsString();
    EXPECT_TRUE(article.startsWith(QStringLiteral("T-"))) << article.toStdString() << Boxes();
    products.DataSet().FieldByName(QStringLiteral("name")).SetValue(TVariant(QStringLiteral("Скрепки")));
    products.DataSet().FieldByName(QStringLiteral("unit")).SetValue(TVariant(QStringLiteral("упак")));
    products.DataSet().FieldByName(QStringLiteral("on_sale")).SetValue(TVariant(true));
    // On sale with a price of zero is the combination the event script refuses.
    products.DataSet().FieldByName(QStringLiteral("price")).SetValue(TVariant(0.0));
    try {
        // The refusal may come as EAbort, which is swallowed here. A post that went through
        // instead would be caught by the state check below.
        products.DataSet().Post();
    } catch (const EAbort&) {
    }
    // The refused record stays in insert state with its values, so correcting the price and
    // posting again is enough.
    EXPECT_EQ(products.DataSet().State(), TDataSetState::Insert);
    EXPECT_EQ(Dialogs->Texts(), QStringList{QStringLiteral("Товар в продаже должен иметь цену")});
    products.DataSet().FieldByName(QStringLiteral("price")).SetValue(TVariant(12.5));
    products.DataSet().Post();
    EXPECT_EQ(Scalar(QStringLiteral("select price from products where article = '%1'").arg(article)).AsFloat(), 12.5);
}

TEST_F(DemoScriptsTest, ANewQuantityRecomputesTheLineAmount)
{
    TBizObject& lines = Object(QStringLiteral("order_lines"));
    lines.DataSet().First();
    const double price = lines.DataSet().FieldByName(QStringLiteral("price")).AsFloat();
    lines.DataSet().Edit();
    // Setting the value is what fires the field-change script, with no post needed. At a price of
    // 12.5, for example, the amount becomes 87.5.
    lines.DataSet().FieldByName(QStringLiteral("quantity")).SetValue(TVariant(7));
    EXPECT_NEAR(lines.DataSet().FieldByName(QStringLiteral("amount")).AsFloat(), 7 * price, 1e-9) << Boxes();
    lines.DataSet().Cancel();
}

TEST_F(DemoScriptsTest, TheEmailButtonAndTheJavaScriptDiscount)
{
    QStringList opened;
    // Answering true stands for a successful start, and no mail program is opened.
    SetShellOpener([&](const QString& file, const QString&, TShowMode) {
        opened << file;
        return true;
    });
    TBizObject& clients = Object(QStringLiteral("clients"));
    // The property holds the name of the script that the click below runs.
    EXPECT_EQ(clients.GetFieldProperty(QStringLiteral("email"), QStringLiteral("properties")).AsString(),
              QStringLiteral("SendMail"));
    ASSERT_TRUE(clients.DataSet().Locate(
        QStringLiteral("id"),
        Scalar(QStringLiteral("select id from clients where email is not null and email <> '' order by id"))));
    const QString email = clients.DataSet().FieldByName(QStringLiteral("email")).AsString();
    TEditButtonEvent(QStringLiteral("SendMail"), &clients).ButtonClick(0);
    EXPECT_EQ(opened, QStringList{QStringLiteral("mailto:") + email}) << Boxes();

    // The lowest client id with three or more orders, a client the script must find loyal.
    const TVariant loyal =
        Scalar(QStringLiteral("select client_id from orders group by client_id having count(*) >= 3 order by client_id"));
    ASSERT_FALSE(loyal.IsNull());
    // Starting from zero, the 5 checked at the end can have come from the script alone.
    DMod->Conn().Execute(QStringLiteral("update clients set discount = 0 where id = %1").arg(loyal.AsInteger()));
    clients.Refresh(true);
    ASSERT_TRUE(clients.DataSet().Locate(QStringLiteral("id"), loyal));
    Dialogs->Clear();
    clients.RunScript(QStringLiteral("LoyalDiscount"), {TVariant(0)}, 0);
    ASSERT_EQ(Dialogs->Records().size(), 1) << Boxes();
    EXPECT_TRUE(Dialogs->Records()[0].text.contains(QStringLiteral("скидка 5%"))) << Boxes();
    EXPECT_EQ(Scalar(QStringLiteral("select discount from clients where id = %1").arg(loyal.AsInteger())).AsFloat(), 5.0);
}

TEST_F(DemoScriptsTest, ExportForWritesAPacketAndAnEmptyExportEndsSilently)
{
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    // qgetenv gives an empty array both for an unset variable and for an empty one, so whether it
    // was set is remembered apart.
    const bool hadHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QString home = Dir.filePath(QStringLiteral("data-home"));
    // Set before the outbox path is asked for, so that the packet is written under the test's
    // folder and not in the user's data.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home));
    const QString outbox = ExchangeFoldersOf(AppName()).Outbox;

    RunOnProducts(QStringLiteral("begin ExportFor(1); PrintLn('exported'); end."));
    EXPECT_EQ(Output, QStringLiteral("exported\n")) << Boxes();
    EXPECT_EQ(QDir(outbox).entryList(QDir::Files).size(), 1) << outbox.toStdString();
    // Nothing changed since: the export ends silently, and so does the script.
    Output.clear();
    Dialogs->Clear();
    // The abort ends the script inside ExportFor, so 'again' is not printed, and no box is shown.
    EXPECT_THROW(RunOnProducts(QStringLiteral("begin ExportFor(1); PrintLn('again'); end.")), EAbort);
    EXPECT_TRUE(Output.isEmpty());
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Boxes();

    // The environment belongs to the whole process, so later tests must find it as it was,
    // including a variable that was not set.
    if (hadHome)
        qputenv("XDG_DATA_HOME", oldHome);
    else
        qunsetenv("XDG_DATA_HOME");
}
