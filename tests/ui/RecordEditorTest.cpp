// The record editor beside the grid: rows from the field list with the columns' editors, its
// navigator, the layout file and the MRU histories written back into the field definitions.

#include "ObjectViewTestSupport.h"

#include "ui/RecordEditor.h"
#include "widgets/EditorDelegate.h"
#include "widgets/EditorWidget.h"
#include "widgets/StatusPanels.h"
#include "widgets/VerticalGridLayoutFormat.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>
#include <QToolBar>

using namespace ObjectViewTest;

namespace {

// Each test opens the orders view through Editor and drives the record editor that belongs to it,
// then checks the outcome in the data set, in SQLite or in the layout file. A typed value passes
// from the row's editor by way of ValueEdited and CommitEdits into the current record, and reaches
// the table only when the record is posted. The navigator's actions follow the state of that same
// data set, wherever an edit began. StartWindow has to run before Editor, because the views belong
// to the window it creates. The tests of saved layouts and histories end by closing the views,
// since a fresh opening or the closing itself is what they check.
class RecordEditor : public TObjectViewFixture {
protected:
    TVerticalGrid& Editor(const QString& name = QStringLiteral("orders"))
    {
        // The view is opened first because the record editor is looked up under the name of an
        // open view.
        Open(name);
        TVerticalGrid* editor = Views().RecordEditor(name);
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
};

TEST_F(RecordEditor, RowsFollowTheFieldListWithTheEditorsOfTheColumns)
{
    StartWindow();
    TVerticalGrid& editor = Editor();
    TGridTableView& view = *Views().ActiveTableView();
    EXPECT_EQ(editor.objectName(), u"dvg_orders");
    EXPECT_EQ(Views().CurrentRecordEditor(), &editor);
    const QVector<TVerticalGridRow*> rows = editor.FlatRows();
    // One row for each column, hidden ones included: the photo column checked at the end is
    // invisible in the grid and still counts here.
    ASSERT_EQ(rows.size(), view.ColumnCount());
    EXPECT_EQ(rows[0]->Name(), u"row_ordersTITLE");
    EXPECT_EQ(rows[0]->Caption(), u"Товар");
    for (TVerticalGridRow* row : rows) {
        SCOPED_TRACE(row->Name().toStdString());
        // Rows are matched to columns by field name and not by position; the assertion below stops
        // the test before a negative index could be used.
        const int column = view.ColumnByField(row->FieldName());
        ASSERT_GE(column, 0);
        EXPECT_EQ(row->Tag(), view.ColumnTag(column));
        EXPECT_EQ(row->Properties().Kind, Views().ColumnConfigOf(&view, column)->Properties.Kind);
    }
    EXPECT_EQ(editor.FindRow(QStringLiteral("row_ordersTITLE"))->Properties().Items, (QStringList{"Стол", "Стул"}));
    // A lookup field carries a list source, unlike the title above, whose fixed choices sit in
    // Items.
    EXPECT_TRUE(editor.FindRow(QStringLiteral("row_ordersCLIENT_ID"))->Properties().ListSource != nullptr);
    // A read-only column: a grey row that takes no focus.
    TVerticalGridRow* locked = editor.FindRow(QStringLiteral("row_ordersLOCKED"));
    EXPECT_FALSE(locked->CanFocus());
    EXPECT_TRUE(locked->ReadOnlyStyle());
    // The picture shows only in the record editor.
    EXPECT_FALSE(view.ColumnVisible(view.ColumnByField(QStringLiteral("photo"))));
    EXPECT_TRUE(editor.FindRow(QStringLiteral("row_ordersPHOTO"))->Visible());
}

TEST_F(RecordEditor, EditingAndCtrlEnterPostThroughTheBusinessObject)
{
    StartWindow();
    TVerticalGrid& editor = Editor();
    TDataSet* dataSet = Object(QStringLiteral("orders")).GetDataSet();
    dataSet->First();
    // The key is read before the edit so that the query at the end asks for the very record that
    // was changed.
    const qint64 id = dataSet->FieldByName("id").AsInteger();
    TVerticalGridRow* qty = editor.FindRow(QStringLiteral("row_ordersQTY"));
    ASSERT_NE(qty->Editor(), nullptr);
    qty->Editor()->SetValue(TVariant(77));
    // The value is set from code, so the signal is emitted by hand to stand for the user's typing.
    emit qty->Editor()->ValueEdited();
    ASSERT_TRUE(editor.CommitEdits());
    // Committing moves the value into the record buffer only: the data set is still being edited
    // and nothing has been posted yet.
    EXPECT_NE(dataSet->State(), TDataSetState::Browse);
    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    // sendEvent delivers the key before it returns, so the state can be checked on the next line
    // without running the event loop.
    QCoreApplication::sendEvent(&editor, &ctrlEnter);
    EXPECT_EQ(dataSet->State(), TDataSetState::Browse);
    // The value is read back with a query, because the data set would show 77 from its own buffer
    // even if the update had failed to reach the table.
    EXPECT_EQ(Scalar(QStringLiteral("select qty from orders where id=%1").arg(id)).AsInteger(), 77);
}

TEST_F(RecordEditor, NavigatorInsertsEditsPostsAndCancels)
{
    StartWindow();
    Editor();
    TDataSet* dataSet = Object(QStringLiteral("orders")).GetDataSet();
    auto* bar = Window().PanelDetailVGrids()->findChild<QToolBar*>(QStringLiteral("VGDBNav"));
    ASSERT_NE(bar, nullptr);
    // The navigator's actions are addressed by position: 0 inserts, 1 edits, 2 posts and 3
    // cancels.
    QAction* insert = Views().NavigatorAction(0);
    QAction* edit = Views().NavigatorAction(1);
    QAction* post = Views().NavigatorAction(2);
    QAction* cancel = Views().NavigatorAction(3);
    ASSERT_TRUE(insert && edit && post && cancel);
    EXPECT_EQ(insert->text(), u"Новая запись");
    EXPECT_EQ(cancel->text(), u"Отмена");
    EXPECT_TRUE(insert->isEnabled());
    EXPECT_FALSE(post->isEnabled());
    edit->trigger();
    EXPECT_EQ(dataSet->State(), TDataSetState::Edit);
    EXPECT_TRUE(post->isEnabled());
    cancel->trigger();
    EXPECT_EQ(dataSet->State(), TDataSetState::Browse);
    // Counted after the cancel, so that the one additional record can come only from the insert
    // below.
    const int before = dataSet->RecordCount();
    insert->trigger();
    EXPECT_EQ(dataSet->State(), TDataSetState::Insert);
    dataSet->FieldByName("title").SetValue(TVariant(QStringLiteral("Стол")));
    post->trigger();
    EXPECT_EQ(dataSet->RecordCount(), before + 1);
    // The count of the data set is compared with that of the whole table, which works only while
    // the view shows every order.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from orders")).AsInteger(), before + 1);
}

TEST_F(RecordEditor, AStatusPanelNamesTheDatabaseKeptInPlace)
{
    StartWindow();
    // Only the beginning and the end of the text are checked; the folder between them depends on
    // where the test database was created.
    const QString text = Window().SBar()->PanelText(TStatusPanels::TextPanel);
    EXPECT_TRUE(text.startsWith(u"База данных: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("views.sqlite"))) << text.toStdString();
}

TEST_F(RecordEditor, SaveAndCancelFollowAnEditBegunAnywhere)
{
    StartWindow();
    TVerticalGrid& editor = Editor();
    TDataSet* dataSet = Object(QStringLiteral("orders")).GetDataSet();
    QAction* post = Views().NavigatorAction(2);
    QAction* cancel = Views().NavigatorAction(3);
    ASSERT_TRUE(post && cancel);
    // Typing into a row of the editor.
    TVerticalGridRow* qty = editor.FindRow(QStringLiteral("row_ordersQTY"));
    qty->Editor()->SetValue(TVariant(5));
    emit qty->Editor()->ValueEdited();
    // The signal alone has put the data set into the edit state; CommitEdits has not been called.
    ASSERT_EQ(dataSet->State(), TDataSetState::Edit);
    EXPECT_TRUE(post->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    // Post is triggered with the typed value still in the row's editor.
    post->trigger();
    EXPECT_EQ(dataSet->State(), TDataSetState::Browse);
    EXPECT_FALSE(post->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    // An edit begun elsewhere (a cell of the grid, a script) and ended elsewhere.
    dataSet->Edit();
    // Neither Edit nor Cancel here passes through the navigator or the editor, so the actions must
    // be listening to the data set itself.
    EXPECT_TRUE(post->isEnabled());
    dataSet->Cancel();
    EXPECT_FALSE(post->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
}

TEST_F(RecordEditor, RefusedValuesStayTypedAndSayWhy)
{
    // The limits are handed to StartWindow as SQL so that they are in the field definitions before
    // the view is opened.
    StartWindow({"update tavro_objects_fields set min_value = 1, max_value = 100 where id = 510"});
    TScopedDialogs dialogs;
    TVerticalGrid& editor = Editor();
    TDataSet* dataSet = Object(QStringLiteral("orders")).GetDataSet();
    dataSet->First();
    // 41 characters, one more than the 40 the note field takes.
    const QString longText(41, u'ж');
    const struct {
        const char* Row;
        TVariant Typed;
        QStringList Named;  // what the message names: the field and its limit
    } refused[] = {
        {"row_ordersNOTE", TVariant(longText), {"Примечание", "40"}},
        {"row_ordersQTY", TVariant(qint64(0)), {"Количество", "от 1 до 100"}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Row);
        // Messages of the previous case are dropped, so that the count of one below speaks for
        // this case alone.
        dialogs->Clear();
        TVerticalGridRow* row = editor.FindRow(QString::fromLatin1(c.Row));
        ASSERT_NE(row, nullptr);
        row->Editor()->SetValue(c.Typed);
        emit row->Editor()->ValueEdited();
        EXPECT_FALSE(editor.CommitEdits());
        ASSERT_EQ(dialogs->Texts().size(), 1);
        for (const QString& named : c.Named)
            EXPECT_TRUE(dialogs->Texts().first().contains(named)) << dialogs->Texts().first().toStdString();
        // The typed value is still there to be corrected, and nothing of it reached the record.
        EXPECT_EQ(row->Editor()->Value(), c.Typed);
        // The check means something only as long as the record does not already hold the refused
        // value.
        EXPECT_NE(dataSet->FieldByName(row->FieldName()).Value(), c.Typed);
        // Leaves the edit state, so the next case starts from an unchanged record and not from the
        // refused value.
        dataSet->Cancel();
    }
    // A value within the limits goes through.
    TVerticalGridRow* note = editor.FindRow(QStringLiteral("row_ordersNOTE"));
    // Exactly 40 characters: the limit itself is still allowed.
    note->Editor()->SetValue(TVariant(QString(40, u'ж')));
    emit note->Editor()->ValueEdited();
    EXPECT_TRUE(editor.CommitEdits());
    EXPECT_EQ(dataSet->FieldByName("note").AsString(), QString(40, u'ж'));
    dataSet->Cancel();
}

TEST_F(RecordEditor, NumbersReadInTheirDisplayFormatUntilEntered)
{
    // Two decimals make the display text end in ",00", and the cleared flags give the row the
    // plain text editor whose QLineEdit is examined below.
    StartWindow({"update tavro_objects_fields set precession = 2, edit_control_flags = 0 where id = 503",
                 "update orders set amount = 103236 where id = 1"});
    TVerticalGrid& editor = Editor();
    TDataSet* dataSet = Object(QStringLiteral("orders")).GetDataSet();
    // Moves to the record whose amount was just set; the expected texts hold for that one only.
    ASSERT_TRUE(dataSet->Locate(QStringLiteral("id"), TVariant(qint64(1))));
    TVerticalGridRow* amount = editor.FindRow(QStringLiteral("row_ordersAMOUNT"));
    ASSERT_NE(amount, nullptr);
    ASSERT_EQ(amount->Properties().Kind, TEditorKind::Text);
    auto* input = qobject_cast<QLineEdit*>(amount->Editor()->InputWidget());
    ASSERT_NE(input, nullptr);
    const QString shown = dataSet->FieldByName("amount").DisplayText();
    // The thousands may be grouped with a no-break or an ordinary space, so both are removed: "103
    // 236,00" becomes "103236,00". The text is copied first because remove changes the string in
    // place, and shown is needed again.
    EXPECT_EQ(QString(shown).remove(QChar(0xA0)).remove(u' '), u"103236,00");
    EXPECT_EQ(input->text(), shown);
    // Entered to be edited, the row holds the number's edit text; left again, the display text.
    Window().show();
    // A widget gets the keyboard focus only in an active window, and the swap of texts hangs on
    // the focus change.
    QApplication::setActiveWindow(&Window());
    input->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(input->hasFocus());
    EXPECT_EQ(input->text().remove(QChar(0xA0)).remove(u' '), u"103236");
    // Any other widget would do to take the focus away; the grid is the one a user would go back
    // to.
    Views().ActiveTableView()->TreeView()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(input->text(), shown);
    EXPECT_EQ(dataSet->State(), TDataSetState::Browse) << "showing a format is no edit";
}

TEST_F(RecordEditor, LayoutFileRoundTripWithAUserCategory)
{
    StartWindow();
    {
        // The inner block keeps the references to the editor and its rows from being used after
        // the views are closed below.
        TVerticalGrid& editor = Editor();
        // The new category goes by the generated name dvg_ordersrow1, which is what the file and
        // the reopened editor are searched for.
        TVerticalGridRow* category = editor.AddCategoryRow(QString(), QStringLiteral("Деньги"));
        ASSERT_TRUE(editor.MoveRow(editor.FindRow(QStringLiteral("row_ordersAMOUNT")), category, 0));
        editor.FindRow(QStringLiteral("row_ordersNOTE"))->SetVisible(false);
        editor.FindRow(QStringLiteral("row_ordersQTY"))->SetHeight(44);
        editor.ShowCustomization();
        editor.HideCustomization();  // hiding the form saves the layout
    }
    // The file is named after the editor's object name, dvg_orders.
    const QString path = PerUserFolderPath() + QStringLiteral("dvg_orders.vgvstore");
    ASSERT_TRUE(QFile::exists(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("dvg_ordersrow1"));
    file.close();

    // Closing the views makes the next call build a new editor, so what is found there has come
    // from the file and not from memory.
    Window().CloseObjectViews();
    TVerticalGrid& again = Editor();
    TVerticalGridRow* category = again.FindRow(QStringLiteral("dvg_ordersrow1"));
    ASSERT_NE(category, nullptr);
    EXPECT_TRUE(category->IsCategory());
    EXPECT_EQ(category->Caption(), u"Деньги");
    EXPECT_EQ(again.FindRow(QStringLiteral("row_ordersAMOUNT"))->Parent(), category);
    EXPECT_FALSE(again.FindRow(QStringLiteral("row_ordersNOTE"))->Visible());
    EXPECT_EQ(again.FindRow(QStringLiteral("row_ordersQTY"))->Height(), 44);
}

TEST_F(RecordEditor, DamagedLayoutFileIsDeletedAndTheGeneratedLayoutKept)
{
    const QStringList damage[] = {QStringList{"short"}, QStringList{"signature"}};
    for (const QStringList& kind : damage) {
        SCOPED_TRACE(kind.first().toStdString());
        // The window is started anew for each kind of damage, because the layout is read when the
        // editor is created and the bad file must be in place by then.
        StartWindow();
        const QString path = PerUserFolderPath() + QStringLiteral("dvg_orders.vgvstore");
        QByteArray bytes;
        if (kind.first() == u"short") {
            bytes = QByteArray::fromHex("02201001020005000000");  // five rows announced, none there
        } else {
            // Long enough for one full record after the first 10 bytes, so this case turns on the
            // first byte and not on a file cut short.
            bytes = QByteArray(10 + VerticalGridLayoutFormat::RecordSize, '\0');
            bytes[0] = 0x7f;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the bytes to disk before the editor reads them.
        file.close();
        TVerticalGrid& editor = Editor();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(editor.FlatRows().first()->Name(), u"row_ordersTITLE");
        // The window goes away at the end of the round, so that the next StartWindow does not meet
        // an editor that is already open.
        Windows.reset();
    }
}

TEST(MruHistory, TextDropsLineBreakItemsAndTheOldestUntilItFits)
{
    // Items with a line feed or a carriage return inside are left out whole, since a break
    // separates items in the stored text and they would come back as two.
    EXPECT_EQ(MruHistoryText({"a", "b\nc", "d\re", "f"}), u"a\r\nf\r\n");
    QStringList items;
    for (int i = 0; i < 16; ++i)
        items << QString(20, QChar(u'а' + i));  // 22 characters each with the line break
    const QString text = MruHistoryText(items);
    EXPECT_LE(text.size(), 249);
    // All 16 items would need 352 characters. Eleven take 242 and fit into 249, while twelve would
    // take 264.
    EXPECT_EQ(text.size(), 11 * 22);
    // The newest item stands first, so items are dropped from the end of the list.
    EXPECT_TRUE(text.startsWith(items.first()));
}

TEST_F(RecordEditor, ClosingTheViewsWritesTheMruHistoryOfTheColumn)
{
    StartWindow();
    TGridTableView& view = Open(QStringLiteral("orders"));
    auto* delegate = qobject_cast<TEditorDelegate*>(view.ColumnDelegate(view.ColumnByField(QStringLiteral("note"))));
    ASSERT_NE(delegate, nullptr);
    // This is a copy: the changes below take effect only when SetProperties hands it back to the
    // delegate.
    TEditProperties properties = delegate->Properties();
    properties.Items = MruWithValue(properties.Items, QStringLiteral("новый"), 16);
    // An item with a break inside is added to show that it is left out when the history is
    // written.
    properties.Items.append(QStringLiteral("с\nпереносом"));
    delegate->SetProperties(properties);
    // The fixed list is not a history: it stays as it was.
    Window().CloseObjectViews();
    // The used value has moved to the front, the two earlier ones follow in their order, and the
    // item with the break is gone.
    EXPECT_EQ(Scalar(QStringLiteral("select hist_list from tavro_objects_fields where id=502")).AsString(),
              u"новый\r\nпервый\r\nвторой\r\n");
    EXPECT_EQ(Scalar(QStringLiteral("select hist_list from tavro_objects_fields where id=501")).AsString(), u"Стол\r\nСтул\r\n");
}

}  // namespace
