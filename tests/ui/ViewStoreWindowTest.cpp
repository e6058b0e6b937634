// Named grid layouts in the window: the view-name box of the tool bar, the layouts of the orders
// kept across a restart of the program, and the plain generated layout.

#include "ObjectViewTestSupport.h"

#include "viewstore/cxGridViewStore.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

using namespace ObjectViewTest;

namespace {

// Works the view-name box through key events and checks which grouping and sorting the grid then
// has. TypeAndEnter names a layout, Choose picks a listed one, and Arrangement turns the grid's
// state into text for comparison. Destroying the windows ends a run; the next StartWindow in the
// same test must find the layouts again in the store file. The leading space of Plain is part of
// the item's text and counts in comparisons.
const QString Plain = QStringLiteral(" Простой список");

class ViewStoreWindow : public TObjectViewFixture {
protected:
    QComboBox& Box() { return *Window().ViewNameBox(); }

    // Setting the text alone confirms nothing; the Return key does. sendEvent delivers it straight
    // to the line edit before returning, so callers can check the result at once.
    void TypeAndEnter(const QString& text)
    {
        Box().setEditText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Box().lineEdit(), &press);
    }

    // Goes through the popup because QComboBox emits activated only for a user's choice, not for
    // an index set by program. The popup has to be open for Return in its list to select the row.
    void Choose(const QString& name)
    {
        const int index = Box().findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << name.toStdString();
        Box().showPopup();
        Box().view()->setCurrentIndex(Box().view()->model()->index(index, 0));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Box().view(), &press);
    }

    QStringList Items()
    {
        QStringList items;
        for (int i = 0; i < Box().count(); ++i)
            items << Box().itemText(i);
        return items;
    }

    // Grouping and sorting of the orders by field.
    static QString Arrangement(TGridTableView& view)
    {
        // Groups come before sorts: grouped by title and sorted by amount descending gives "group
        // title, sort amount down". A view with neither gives an empty text.
        QStringList parts;
        for (int column : view.Grouping())
            parts << QStringLiteral("group ") + view.ColumnFieldName(column);
        for (const TGridSortColumn& sort : view.Sorting())
            parts << QStringLiteral("sort ") + view.ColumnFieldName(sort.Column)
                         + (sort.Order == TGridSortOrder::Descending ? QStringLiteral(" down") : QStringLiteral(" up"));
        return parts.join(QStringLiteral(", "));
    }
};

TEST_F(ViewStoreWindow, ANamedLayoutOfTheOrdersComesBackAfterARestart)
{
    StartWindow();
    TGridTableView& orders = Open(QStringLiteral("orders"));
    EXPECT_EQ(Items(), QStringList{Plain}) << "the box opens with the store";
    EXPECT_EQ(Box().currentText(), Plain);
    orders.SetGrouping({Column(orders, QStringLiteral("title"))});
    orders.SetSorting({{Column(orders, QStringLiteral("amount")), TGridSortOrder::Descending}});
    TypeAndEnter(QStringLiteral("Крупные заказы"));
    EXPECT_EQ(Items(), (QStringList{Plain, QStringLiteral("Крупные заказы")}));
    Windows.reset();
    ASSERT_TRUE(QFile::exists(ProgramFolder() + QStringLiteral("ObjectsGrid.gvstore")));

    StartWindow();
    TGridTableView& again = Open(QStringLiteral("orders"));
    EXPECT_EQ(Items(), (QStringList{Plain, QStringLiteral("Крупные заказы")}));
    // The plain layout is chosen first to clear the grid, so the grouping seen after the next
    // choice must come from the stored layout.
    Choose(Plain);
    EXPECT_EQ(Arrangement(again), u"") << "the generated layout";
    Choose(QStringLiteral("Крупные заказы"));
    EXPECT_EQ(Arrangement(again), u"group title, sort amount down");
    // Another object has its own list; coming back to the orders shows their layout again.
    Open(QStringLiteral("journal"));
    EXPECT_EQ(Items(), QStringList{Plain});
    Open(QStringLiteral("orders"));
    EXPECT_EQ(Box().currentText(), u"Крупные заказы");
    // The reference dates from before the journal was opened, so the orders' view must outlive the
    // switch to another object.
    EXPECT_EQ(Arrangement(again), u"group title, sort amount down");
    EXPECT_TRUE(Dialogs->Records().isEmpty()) << Dialogs->Texts().join(u'|').toStdString();
}

TEST_F(ViewStoreWindow, TheLayoutShownWhenTheViewsCloseIsKept)
{
    StartWindow();
    TGridTableView& orders = Open(QStringLiteral("orders"));
    TypeAndEnter(QStringLiteral("Мой"));
    // Sorted after the layout was named, so the order can reach the next run only if closing the
    // windows saves the layout on show.
    orders.SetSorting({{Column(orders, QStringLiteral("title")), TGridSortOrder::Ascending}});
    Windows.reset();

    StartWindow();
    TGridTableView& again = Open(QStringLiteral("orders"));
    EXPECT_EQ(Box().currentText(), u"Мой");
    EXPECT_EQ(Arrangement(again), u"sort title up");
}

TEST_F(ViewStoreWindow, TheParameterEditorSavesAndReleasesTheStoreAndTheNextOpeningReadsItAgain)
{
    StartWindow();
    TGridTableView& orders = Open(QStringLiteral("orders"));
    TypeAndEnter(QStringLiteral("По сумме"));
    orders.SetSorting({{Column(orders, QStringLiteral("amount")), TGridSortOrder::Descending}});
    Window().Action(QStringLiteral("ActionEditObjects"))->trigger();
    ASSERT_FALSE(Window().PanelObjectsEdit()->isHidden()) << "the parameter editor is shown";
    // The window stays the same to the end of the test, so this reference is still good when the
    // store is opened again below.
    TGridViewStore& store = *Window().GridViewStore();
    EXPECT_FALSE(store.Active());
    EXPECT_EQ(store.StoreList(), nullptr);
    EXPECT_EQ(Box().count(), 0);
    const QString file = ProgramFolder() + QStringLiteral("ObjectsGrid.gvstore");
    // The program is still running here, so the file was written when the editor opened, not at
    // the program's end.
    ASSERT_TRUE(QFile::exists(file));

    TGridTableView& again = Open(QStringLiteral("orders"));
    EXPECT_TRUE(store.Active());
    EXPECT_EQ(Items(), (QStringList{Plain, QStringLiteral("По сумме")}));
    EXPECT_EQ(Box().currentText(), u"По сумме");
    EXPECT_EQ(Arrangement(again), u"sort amount down");
}

}  // namespace
