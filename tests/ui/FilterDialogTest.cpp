// The server filter dialog in the running window: the builder's fields taken from the grid, a
// filter built, applied to the rows, shown in status panel 3 and stored as the object's default,
// cancelling, clearing, damaged saved criteria and the text the status panel shows.

#include "ObjectViewTestSupport.h"

#include "bizobjects/sqlexpression.h"
#include "ui/UfilterDlg.h"
#include "widgets/EditorDisplay.h"
#include "widgets/EditorKinds.h"
#include "widgets/FilterBuilder.h"
#include "widgets/StatusPanels.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace ObjectViewTest;

namespace {

// Orders 3 to 6 beside the fixture's 1 (amount -5, status 1) and 2 (amount 7, status 2).
const QStringList MoreOrders = {
    "insert into orders (id, title, amount, status, code, qty) values (3, 'Стол', 150000, 1, 'C', 4)",
    "insert into orders (id, title, amount, status, code, qty) values (4, 'Стул', 200000, 2, 'D', 1)",
    "insert into orders (id, title, amount, status, code, qty) values (5, 'Стол', 100001, 1, 'E', 2)",
    "insert into orders (id, title, amount, status, code, qty) values (6, 'Стул', 20, 1, 'O''Brien', 2)",
};

// QComboBox emits activated only for a user's choice; setCurrentIndex raises just the change
// signals. The signal is therefore emitted by hand, so handlers listening for a user's pick run
// too. A failed ASSERT here returns from Choose alone, and the caller carries on with the box as
// it was.
void Choose(QComboBox* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Each character goes out as a press and a release whose text holds it, with no real key code.
// sendEvent delivers synchronously, so the widget's key handling and its event filters have
// finished with one character before the next is sent.
void Type(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

class FilterDialog : public TObjectViewFixture {
protected:
    // Clicks btnSetFilter and runs act while the dialog is shown; a dialog act leaves open is
    // cancelled. False when no dialog was shown.
    bool WithDialog(const std::function<void(TFFilterDlg&, TFilterBuilder&)>& act)
    {
        TFFilterDlg* dialog = Window().FilterDlg();
        bool shown = false;
        // The timer has to be queued before the click, because the click does not return while the
        // dialog runs its own event loop; that loop is what fires the lambda. The dialog is the
        // timer's context object, so the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [&] {
            shown = dialog->isVisible();
            if (shown)
                act(*dialog, *dialog->FilterWin());
            // An ASSERT failing inside act returns only from act, so control still gets here.
            // Without this cancel a dialog left open would keep its loop running and the click
            // that opened it would never return.
            if (dialog->isVisible())
                dialog->cxButton2()->click();
        });
        Window().SetFilterButton()->click();
        // When the click opens no dialog, the timer is still pending here. It holds shown and act
        // by reference, so it must fire before this function returns and those references dangle;
        // it then finds the dialog hidden and leaves shown false.
        QCoreApplication::processEvents();
        return shown;
    }

    // Adds a condition on the field caption with the operator; returns its row.
    static TFilterBuilderRow* AddCondition(TFilterBuilder& builder, const QString& caption, const QString& op)
    {
        // Row 0 exists even in an empty builder and carries the button that adds conditions; the
        // new condition becomes the last row. With one condition present RowCount is 2, so the one
        // added here is row 2.
        builder.Row(0)->AddConditionButton()->click();
        TFilterBuilderRow* row = builder.Row(builder.RowCount() - 1);
        Choose(row->FieldBox(), caption);
        // The row is fetched again after each choice, so neither this helper nor its callers
        // depend on a row pointer obtained before the field or the operator was changed.
        row = builder.Row(builder.RowCount() - 1);
        Choose(row->OperatorBox(), op);
        return builder.Row(builder.RowCount() - 1);
    }

    QList<int> Ids(const QString& objectName = QStringLiteral("orders"))
    {
        // Reads the rows the object's data set holds now, with the filter in force, not the whole
        // table. The loop moves that data set's cursor and leaves it at the end. Sorting lets the
        // tests compare ids without depending on the grid's order.
        TDataSet& data = Object(objectName).DataSet();
        QList<int> ids;
        for (data.First(); !data.Eof(); data.Next())
            ids << int(data.FieldByName(QStringLiteral("id")).AsInteger());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    TQueryFilter StoredFilter(const QString& objectName = QStringLiteral("orders"))
    {
        // Reads the saved filter straight from the table, bypassing the object in memory. A null
        // or empty column yields an empty filter, so this cannot tell "never stored" from "an
        // empty filter stored"; a test that needs the difference must look at the raw column.
        TQueryFilter filter;
        const TVariant stored = Scalar(QStringLiteral("select filter from tavro_objects where obj_name='%1'").arg(objectName));
        if (!stored.IsEmptyOrNull())
            filter.LoadFromBytes(stored.AsBytes());
        return filter;
    }

    // Сумма > 100000 and Состояние = Новый, built in the open dialog.
    static void BuildAmountAndStatus(TFilterBuilder& builder)
    {
        TFilterBuilderRow* amount = AddCondition(builder, QStringLiteral("Сумма"), QStringLiteral("больше"));
        ASSERT_EQ(amount->EditorCount(), 1);
        // The value is set directly as a number, so the condition does not depend on how the
        // editor parses typed digits. The ASSERTs in this helper leave only the helper; a test
        // notices a half-built filter through its own checks afterwards.
        amount->Editor(0)->SetValue(TVariant(100000.0));
        TFilterBuilderRow* status = AddCondition(builder, QStringLiteral("Состояние"), QStringLiteral("равно"));
        auto* combo = qobject_cast<TImageComboEditor*>(status->Editor(0));
        ASSERT_NE(combo, nullptr) << "the column's image combo is offered";
        // The image combo shows a name but stands for a stored number: picking Новый yields status
        // = 1 in the condition, while the display text keeps the name.
        Choose(combo->ComboBox(), QStringLiteral("Новый"));
    }
};

TEST_F(FilterDialog, AFilterBuiltInTheDialogSelectsTheRowsShowsAndIsStoredAsTheDefault)
{
    StartWindow(MoreOrders);
    TGridTableView& view = Open(QStringLiteral("orders"));
    EXPECT_FALSE(Window().SBar()->FilterPanelVisible());
    EXPECT_EQ(Window().SetFilterButton()->toolTip(), QStringLiteral("Фильтр не установлен"));

    QString caption;
    ASSERT_TRUE(WithDialog([&](TFFilterDlg& dialog, TFilterBuilder& builder) {
        caption = dialog.windowTitle();
        EXPECT_TRUE(builder.IsEmpty());
        EXPECT_FALSE(dialog.CBSaveToBase()->isHidden());
        EXPECT_TRUE(dialog.CBSaveToBase()->isChecked());
        BuildAmountAndStatus(builder);
        dialog.btnOk()->click();
    }));
    EXPECT_EQ(caption, QStringLiteral("Серверный фильтр для объекта \"Заказы\""));

    TBizObject& orders = Object(QStringLiteral("orders"));
    // The expected amount is formatted with the grid column's own properties instead of being
    // spelled out, so the check holds whatever separators or currency sign that column uses.
    const QString amountShown = EditorDisplayText(Config(view, QStringLiteral("amount")).Properties, TVariant(100000.0));
    EXPECT_EQ(orders.Filter().ConditionText(), QStringLiteral("amount > 100000 AND status = 1"));
    EXPECT_EQ(orders.Filter().DisplayText(), QStringLiteral("Сумма > ") + amountShown + QStringLiteral(" and Состояние = Новый"));
    EXPECT_TRUE(orders.DataSet().CommandText().contains(QStringLiteral("amount > 100000 AND status = 1")))
        << orders.DataSet().CommandText().toStdString();
    // Amounts above 100000 belong to orders 3 (150000), 4 (200000) and 5 (100001); order 4 has
    // status 2 and drops out, leaving 3 and 5. Order 5 sits just over the bound.
    EXPECT_EQ(Ids(), (QList<int>{3, 5}));
    EXPECT_EQ(view.DataModel()->rowCount(), 2);
    EXPECT_TRUE(Window().SBar()->FilterPanelVisible());
    EXPECT_EQ(Window().SetFilterButton()->toolTip(), orders.Filter().DisplayText());
    EXPECT_TRUE(Window().SBar()->HintText().isEmpty());

    const TQueryFilter stored = StoredFilter();
    EXPECT_EQ(stored.ConditionText(), orders.Filter().ConditionText());
    EXPECT_EQ(stored.DisplayText(), orders.Filter().DisplayText());
    EXPECT_EQ(stored.Criteria(), orders.Filter().Criteria());

    // The default comes back with the object, and the dialog shows its conditions again.
    ClearObjectCache(*Window().DM());
    Open(QStringLiteral("orders"));
    // The object is looked up again instead of through the orders reference, which was taken
    // before the cache was cleared. The filter seen here can only have come from the stored
    // default.
    EXPECT_EQ(Object(QStringLiteral("orders")).Filter().ConditionText(), QStringLiteral("amount > 100000 AND status = 1"));
    EXPECT_EQ(Ids(), (QList<int>{3, 5}));
    Window().SyncActiveLevel();
    EXPECT_TRUE(Window().SBar()->FilterPanelVisible());
    ASSERT_TRUE(WithDialog([&](TFFilterDlg&, TFilterBuilder& builder) {
        // Three rows are row 0 plus the two conditions rebuilt from the saved criteria. The act
        // presses no button, so WithDialog cancels the dialog.
        EXPECT_EQ(builder.RowCount(), 3);
        EXPECT_EQ(builder.FilterText(), QStringLiteral("amount > 100000 AND status = 1"));
    }));
    // The builder's fields went with the dialog.
    EXPECT_TRUE(Window().FilterDlg()->FilterWin()->Items().IsEmpty());
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Dialogs->Texts().join(u'|').toStdString();
}

TEST_F(FilterDialog, OnTheDemoDataTheNewOrdersOverAHundredThousandAreShown)
{
    const QString bin = QStringLiteral(GMD_BINARY_DIR "/bin/");
    ASSERT_TRUE(QFile::exists(bin + QStringLiteral("gmd.mdb"))) << "the demo data file is built with the program";
    // The data file, the settings file and the view factory are fixture fields that must be set
    // before Start, which brings the window up with them.
    DataFile = bin + QStringLiteral("gmd.mdb");
    SettingsFile = bin + QStringLiteral("gmd.ini");
    ObjectViews = CreateObjectViews;
    TFmain* window = Start(QStringLiteral("admin"));
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(Windows->Terminated) << Dialogs->Texts().join(u'|').toStdString();
    ASSERT_EQ(window->ActiveLevelName().toLower(), QStringLiteral("orders"));
    // The expected count comes from a plain query run before the filter exists, so it checks the
    // dialog's result independently. Requiring it to be above zero keeps the row loop below from
    // passing on an empty result.
    const qint64 expected =
        Scalar(QStringLiteral("select count(*) from orders where amount > 100000 and status = 'Новый'")).AsInteger();
    ASSERT_GT(expected, 0);

    ASSERT_TRUE(WithDialog([&](TFFilterDlg& dialog, TFilterBuilder& builder) {
        TFilterBuilderRow* amount = AddCondition(builder, QStringLiteral("Сумма, руб."), QStringLiteral("больше"));
        // A text editor gets the amount typed with a space between the thousands, and the
        // condition must still read amount > 100000. Any other editor kind receives the number
        // directly.
        if (qobject_cast<TTextEditor*>(amount->Editor(0)))
            Type(amount->Editor(0)->InputWidget(), QStringLiteral("100 000"));
        else
            amount->Editor(0)->SetValue(TVariant(100000.0));
        TFilterBuilderRow* status = AddCondition(builder, QStringLiteral("Статус"), QStringLiteral("равно"));
        auto* list = qobject_cast<TComboBoxEditor*>(status->Editor(0));
        ASSERT_NE(list, nullptr) << "the status column's fixed list is offered";
        // In this database the status column holds the text itself, so the choice becomes the
        // quoted literal 'Новый' and not a number, as it does with the fixture's image combo.
        Choose(list->ComboBox(), QStringLiteral("Новый"));
        dialog.btnOk()->click();
    }));
    TBizObject& orders = Object(QStringLiteral("orders"));
    EXPECT_EQ(orders.Filter().ConditionText(), QStringLiteral("amount > 100000 AND status = 'Новый'"));
    TDataSet& rows = orders.DataSet();
    EXPECT_EQ(rows.RecordCount(), expected);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        EXPECT_GT(rows.FieldByName(QStringLiteral("amount")).AsFloat(), 100000.0);
        EXPECT_EQ(rows.FieldByName(QStringLiteral("status")).AsString(), QStringLiteral("Новый"));
    }
    EXPECT_TRUE(window->SBar()->FilterPanelVisible());
    EXPECT_EQ(StoredFilter().ConditionText(), orders.Filter().ConditionText());
    Stop();
}

TEST_F(FilterDialog, ValuesReachTheDatabaseOnlyAsLiteralsOfTheirKind)
{
    StartWindow(MoreOrders);
    Open(QStringLiteral("orders"));

    // A text holding a quote: a valid condition that finds exactly that text.
    ASSERT_TRUE(WithDialog([&](TFFilterDlg& dialog, TFilterBuilder& builder) {
        TFilterBuilderRow* code = AddCondition(builder, QStringLiteral("Код"), QStringLiteral("равно"));
        Type(code->Editor(0)->InputWidget(), QStringLiteral("O'Brien"));
        dialog.btnOk()->click();
    }));
    // The apostrophe typed once is doubled inside the literal, so O'Brien becomes 'O''Brien' and
    // the database compares against the original text. Order 6 is the row holding that code.
    EXPECT_EQ(Object(QStringLiteral("orders")).Filter().ConditionText(), QStringLiteral("code = 'O''Brien'"));
    EXPECT_EQ(Ids(), (QList<int>{6}));

    // A number typed with SQL after it is refused with the field's caption; the dialog stays open
    // with what was typed, and cancelling it keeps the filter that was there.
    bool stayedOpen = false;
    ASSERT_TRUE(WithDialog([&](TFFilterDlg& dialog, TFilterBuilder& builder) {
        TFilterBuilderRow* qty = AddCondition(builder, QStringLiteral("Количество"), QStringLiteral("больше"));
        Type(qty->Editor(0)->InputWidget(), QStringLiteral("1 or 1=1"));
        dialog.btnOk()->click();
        stayedOpen = dialog.isVisible();
        // Row 0, the code condition restored from the filter in force and the refused quantity
        // condition: the failed OK has removed none of them.
        EXPECT_EQ(builder.RowCount(), 3);
    }));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_TRUE(Dialogs->Records()[0].text.contains(QStringLiteral("«Количество»"))) << Dialogs->Records()[0].text.toStdString();
    EXPECT_TRUE(Dialogs->Records()[0].text.contains(QStringLiteral("не является числом")));
    EXPECT_EQ(Object(QStringLiteral("orders")).Filter().ConditionText(), QStringLiteral("code = 'O''Brien'"));
    EXPECT_EQ(Ids(), (QList<int>{6}));
}

TEST_F(FilterDialog, AFailureToApplyReachesTheErrorHandlerWithTheControlsFollowingAgain)
{
    StartWindow(MoreOrders);
    Open(QStringLiteral("orders"));
    // The timer is set up here instead of through WithDialog so that the click itself can stand
    // inside EXPECT_NO_THROW.
    TFFilterDlg* dialog = Window().FilterDlg();
    QTimer::singleShot(0, dialog, [&] {
        TFilterBuilderRow* qty = AddCondition(*dialog->FilterWin(), QStringLiteral("Количество"), QStringLiteral("больше"));
        Type(qty->Editor(0)->InputWidget(), QStringLiteral("1"));
        // The table changes under the open dialog: the statement with the filter no longer runs.
        Window().DM()->Conn().Execute(QStringLiteral("alter table orders rename column qty to qty_old"));
        // The value 1 is a valid number, so the dialog accepts it and the failure comes only when
        // the statement runs against the renamed column. The check that follows closes the dialog
        // should it still be open, so that the outer click can return.
        dialog->btnOk()->click();
        if (dialog->isVisible())
            dialog->cxButton2()->click();
    });
    // The failure goes to the application exception handler; nothing escapes the click.
    EXPECT_NO_THROW(Window().SetFilterButton()->click());

    TBizObject& orders = Object(QStringLiteral("orders"));
    // The filter stays set on the object although its rows could not be read. What must be undone
    // despite the error is the temporary state: the data set's controls are enabled again, the
    // hint is empty and the builder has let go of its fields.
    EXPECT_EQ(orders.Filter().ConditionText(), QStringLiteral("qty > 1"));
    EXPECT_FALSE(orders.DataSet().ControlsDisabled());
    EXPECT_TRUE(Window().SBar()->HintText().isEmpty());
    EXPECT_TRUE(dialog->FilterWin()->Items().IsEmpty());
    EXPECT_FALSE(Window().LastErrorText().isEmpty());
    EXPECT_TRUE(QFile::exists(ErrorLog));
}

TEST_F(FilterDialog, CancellingLeavesTheFilterTheHintAndTheRows)
{
    StartWindow(MoreOrders);
    Open(QStringLiteral("orders"));
    ASSERT_TRUE(WithDialog([&](TFFilterDlg& dialog, TFilterBuilder& builder) {
        BuildAmountAndStatus(builder);
        dialog.btnOk()->click();
    }));
    // This must be a copy. A reference would name the same filter as after does below, and the
    // comparisons would then check the object against itself and always agree.
    const TQueryFilter before = Object(QStringLiteral("orders")).Filter();
    const QString hint = Window().SetFilterButton()->toolTip();
    const QString command = Object(QStringLiteral("orders")).DataSet().CommandText();

    ASSERT_TRUE(WithDialog([&](TFFilterDlg& dialog, TFilterBuilder& builder) {
        // Clearing empties only the builder. The object's filter is not touched until OK, so
        // cancelling after this, even with a new condition added, has to leave everything as it
        // was.
        dialog.btnClear()->click();
        EXPECT_TRUE(builder.IsEmpty());
        AddCondition(builder, QStringLiteral("Товар"), QStringLiteral("пусто"));
        dialog.cxButton2()->click();
    }));
    const TQueryFilter& after = Object(QStringLiteral("orders")).Filter();
    EXPECT_EQ(after.ConditionText(), before.ConditionText());
    EXPECT_EQ(after.DisplayText(), before.DisplayText());
    EXPECT_EQ(after.Criteria(), before.Criteria());
    EXPECT_EQ(Window().SetFilterButton()->toolTip(), hint);
    EXPECT_EQ(Object(QStringLiteral("orders")).DataSet().CommandText(), command);
    EXPECT_EQ(Ids(), (QList<int>{3, 5}));
    EXPECT_TRUE(Window().SBar()->FilterPanelVisible());
}

TEST_F(FilterDialog, AnEmptyBuilderRemovesTheFilterAndOnlyAnAdministratorStoresIt)
{
    struct TCase {
        const char* Login;
        bool Admin;
    };
    // Each login gets its own window, and the Stop at the end of the body shuts it down before the
    // next start. An administrator sees the filter button at all times; the other user sees it
    // only while a filter is set, which is why its visibility is checked before, during and after.
    for (const TCase& c : {TCase{"ANONIMOUS", true}, TCase{"IVANOVA", false}}) {
        SCOPED_TRACE(c.Login);
        StartWindow(MoreOrders, QString::fromLatin1(c.Login));
        Open(QStringLiteral("orders"));
        EXPECT_EQ(!Window().SetFilterButton()->isHidden(), c.Admin);
        EXPECT_EQ(Window().FilterDlg()->CBSaveToBase()->isHidden(), !c.Admin);
        // A filter set by a script shows in the window as one applied through the dialog.
        ApplyServerFilter(Object(QStringLiteral("orders")), QStringLiteral("amount > 0"));
        EXPECT_TRUE(Window().SBar()->FilterPanelVisible());
        EXPECT_TRUE(!Window().SetFilterButton()->isHidden());
        EXPECT_EQ(Window().SetFilterButton()->toolTip(), QStringLiteral("amount > 0"));
        // Order 1 has amount -5 and is the only one that amount > 0 leaves out.
        EXPECT_EQ(Ids(), (QList<int>{2, 3, 4, 5, 6}));

        ASSERT_TRUE(WithDialog([&](TFFilterDlg& dialog, TFilterBuilder&) {
            EXPECT_TRUE(dialog.CBSaveToBase()->isChecked());
            dialog.btnClear()->click();
            dialog.btnOk()->click();
        }));
        const TQueryFilter& filter = Object(QStringLiteral("orders")).Filter();
        EXPECT_TRUE(filter.ConditionText().isEmpty());
        EXPECT_TRUE(filter.DisplayText().isEmpty());
        EXPECT_EQ(Ids(), (QList<int>{1, 2, 3, 4, 5, 6}));
        EXPECT_FALSE(Window().SBar()->FilterPanelVisible());
        Window().SyncActiveLevel();
        EXPECT_EQ(!Window().SetFilterButton()->isHidden(), c.Admin);
        EXPECT_EQ(Window().SetFilterButton()->toolTip(), QStringLiteral("Фильтр не установлен"));

        // The administrator's empty default is stored; another user's check box writes nothing.
        const TVariant stored = Scalar(QStringLiteral("select filter from tavro_objects where obj_name='orders'"));
        // An empty filter still saves some bytes, so a non-empty column means the administrator's
        // empty default was written. For the other user the box is checked but hidden, and the
        // column must stay empty.
        EXPECT_EQ(stored.IsEmptyOrNull(), !c.Admin);
        if (c.Admin) {
            EXPECT_TRUE(StoredFilter().ConditionText().isEmpty());
        }
        Stop();
    }
}

TEST_F(FilterDialog, EnterInAValueAppliesTheFilterAndEscapeCancels)
{
    StartWindow(MoreOrders);
    Open(QStringLiteral("orders"));
    auto press = [](QWidget* widget, Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    bool closedByEnter = false;
    ASSERT_TRUE(WithDialog([&](TFFilterDlg& dialog, TFilterBuilder& builder) {
        TFilterBuilderRow* qty = AddCondition(builder, QStringLiteral("Количество"), QStringLiteral("равно"));
        Type(qty->Editor(0)->InputWidget(), QStringLiteral("2"));
        press(qty->Editor(0)->InputWidget(), Qt::Key_Return);
        // Lets queued events run before the visibility is read, so the result is right whether the
        // key closes the dialog at once or through a posted event.
        QCoreApplication::processEvents();
        closedByEnter = !dialog.isVisible();
    }));
    EXPECT_TRUE(closedByEnter);
    EXPECT_EQ(Object(QStringLiteral("orders")).Filter().ConditionText(), QStringLiteral("qty = 2"));
    EXPECT_EQ(Ids(), (QList<int>{5, 6}));

    bool closedByEscape = false;
    ASSERT_TRUE(WithDialog([&](TFFilterDlg& dialog, TFilterBuilder& builder) {
        // Row 1 is the qty = 2 condition restored from the applied filter. Typing into it changes
        // the value in the builder, which Escape must then discard.
        TFilterBuilderRow* qty = builder.Row(1);
        Type(qty->Editor(0)->InputWidget(), QStringLiteral("0"));
        press(qty->Editor(0)->InputWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        closedByEscape = !dialog.isVisible();
    }));
    EXPECT_TRUE(closedByEscape);
    EXPECT_EQ(Object(QStringLiteral("orders")).Filter().ConditionText(), QStringLiteral("qty = 2"));
}

TEST_F(FilterDialog, BlobMemoAndPictureColumnsAreNotOffered)
{
    StartWindow(MoreOrders
                + QStringList{
                    "alter table orders add column remarks memo",
                    EntryRow({515, 50, "remarks", 0, 1, "Заметки"}),
                });
    TGridTableView& view = Open(QStringLiteral("orders"));
    // Makes sure the memo column really is in the grid; otherwise its absence from the offered
    // fields would prove nothing about its kind.
    ASSERT_GE(view.ColumnByField(QStringLiteral("remarks")), 0);
    // The user's column order counts.
    view.MoveColumn(view.ColumnByField(QStringLiteral("qty")), 0);
    QStringList offered;
    ASSERT_TRUE(WithDialog([&](TFFilterDlg&, TFilterBuilder& builder) {
        for (const TFilterField& field : builder.Items().All())
            offered << field.Caption;
    }));
    EXPECT_FALSE(offered.contains(QStringLiteral("Фото")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Заметки")));
    // This has to be an ASSERT: front() on an empty list is undefined, so the test must stop
    // before the next line.
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(offered.front(), QStringLiteral("Количество"));
    for (const char* caption : {"Товар", "Сумма", "Состояние", "Срок", "Код", "Клиент"})
        EXPECT_TRUE(offered.contains(QString::fromUtf8(caption))) << caption;
}

TEST_F(FilterDialog, DamagedCriteriaEmptyTheFilterSilently)
{
    StartWindow(MoreOrders);
    Open(QStringLiteral("orders"));
    // A builder outside any dialog, used only to produce criteria bytes. It is given the picture
    // column as a field, which the grid's own dialog does not offer, so the bytes are well formed
    // but name a field unknown there.
    TFilterBuilder builder;
    builder.AddItem(TFilterField{QStringLiteral("photo"), QStringLiteral("Фото"), TFieldKind::Blob, {}});
    builder.AddCondition();
    Choose(builder.Row(1)->OperatorBox(), QStringLiteral("пусто"));
    // The first entry is 15 bytes, two control bytes and 13 characters of text, and cannot be read
    // as criteria. The second reads correctly but cannot be matched to the grid's fields. Both
    // must end the same way.
    const QVector<QByteArray> damaged = {
        QByteArray("\x01\x02 not criteria", 15),
        builder.SaveToBytes(),  // a condition on a column the grid does not offer
    };
    for (const QByteArray& criteria : damaged) {
        TQueryFilter& filter = Object(QStringLiteral("orders")).Filter();
        // The texts are filled in so that their clearing can be seen. As filter is a reference to
        // the object's own filter, the checks inside the dialog show that it is emptied on
        // opening, before any button is pressed.
        filter.SetConditionText(QStringLiteral("amount > 0"));
        filter.SetDisplayText(QStringLiteral("Сумма > 0"));
        filter.SetCriteria(criteria);
        ASSERT_TRUE(WithDialog([&](TFFilterDlg&, TFilterBuilder& shown) {
            EXPECT_TRUE(shown.IsEmpty());
            EXPECT_TRUE(filter.ConditionText().isEmpty());
            EXPECT_TRUE(filter.DisplayText().isEmpty());
            EXPECT_TRUE(filter.Criteria().isEmpty());
        }));
    }
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Dialogs->Texts().join(u'|').toStdString();
    EXPECT_FALSE(QFile::exists(ErrorLog));
}

TEST_F(FilterDialog, ApplyingDecidesTheLargeTableModeByCountingAgain)
{
    StartWindow(MoreOrders);
    Open(QStringLiteral("journal"));
    TBizObject& journal = Object(QStringLiteral("journal"));
    ASSERT_TRUE(journal.IsLargeTable()) << "the journal's flags make it large at load";
    ASSERT_TRUE(WithDialog([&](TFFilterDlg& dialog, TFilterBuilder& builder) {
        TFilterBuilderRow* text = AddCondition(builder, QStringLiteral("Текст"), QStringLiteral("похоже на"));
        // The wildcards typed by the user reach the condition unchanged: _ stands for exactly one
        // character and % for any number, so the pattern takes texts of two or more characters
        // that begin with в.
        Type(text->Editor(0)->InputWidget(), QStringLiteral("в_%"));
        dialog.btnOk()->click();
    }));
    EXPECT_EQ(journal.Filter().ConditionText(), QStringLiteral("text LIKE 'в_%'"));
    // Applying the filter replaces the mode given by the flags with a decision by record count.
    // Two matching records are not a large table, so grid mode goes off as well.
    EXPECT_EQ(journal.LargeTableMode(), TLargeTableMode::ByCount);
    EXPECT_FALSE(journal.IsLargeTable());
    EXPECT_FALSE(journal.UseGridMode());
    EXPECT_EQ(Ids(QStringLiteral("journal")), (QList<int>{1, 2}));
}

TEST_F(FilterDialog, TheStatusPanelShowsTheFirstTextThereIsAndFilterEmptyOnlyWithoutAny)
{
    StartWindow(MoreOrders
                + QStringList{
                    "insert into tavro_objects (id, obj_name, query, caption, flags) values (56, 'recent', "
                    "'select * from journal where id > 1', 'Последние', 0)",
                    EntryRow({571, 56, "text", 0, 1, "Текст"}),
                });
    // Object names the object to ask, Display and Condition are the texts put into its filter, and
    // Shown is what the panel must then say.
    struct TCase {
        const char* Object;
        const char* Display;
        const char* Condition;
        const char* Shown;
    };
    // The display text wins, then the condition text, then the condition in the object's own
    // query, and only then Фильтр пуст. With both filter texts empty, recent therefore still shows
    // id > 1 from its query, while orders has nothing left to show.
    const TCase cases[] = {
        {"orders", "", "", "Фильтр пуст"},
        {"orders", "", "amount > 0", "amount > 0"},
        {"orders", "Сумма > 0", "amount > 0", "Сумма > 0"},
        {"recent", "", "", "id > 1"},
        {"recent", "", "text is null", "text is null"},
        {"recent", "Текст пусто", "text is null", "Текст пусто"},
    };
    for (const TCase& c : cases) {
        TBizObject& object = Object(QString::fromLatin1(c.Object));
        object.Filter().SetDisplayText(QString::fromUtf8(c.Display));
        object.Filter().SetConditionText(QString::fromUtf8(c.Condition));
        EXPECT_EQ(CurrentFilterText(object), QString::fromUtf8(c.Shown)) << c.Object << " " << c.Condition;
        // Leaves no filter behind for the next case, nor for the click check below, which needs
        // orders to open with the panel hidden.
        object.Filter().Clear();
    }

    // A click shows the text only while the panel is visible.
    Open(QStringLiteral("orders"));
    emit Window().SBar()->FilterPanelClicked();
    EXPECT_TRUE(Dialogs->Records().isEmpty());
    ApplyServerFilter(Object(QStringLiteral("orders")), QStringLiteral("amount > 0"));
    ASSERT_TRUE(Window().SBar()->FilterPanelVisible());
    emit Window().SBar()->FilterPanelClicked();
    ASSERT_EQ(Dialogs->Records().size(), 1);
    EXPECT_EQ(Dialogs->Records()[0].text, QStringLiteral("amount > 0"));
}

}  // namespace
