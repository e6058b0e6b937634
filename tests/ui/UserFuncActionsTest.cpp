// The window's actions of the session's user-function actions: what they show, the keys read
// from the metadata's key texts, and the operation they run.

#include "UiTestSupport.h"

#include "startup/UserFuncAction.h"
#include "ui/UserFuncActions.h"

#include <QAction>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Checks two steps between a stored operation and the window: ShortCutFromText, which turns a key
// text into a key sequence, and WindowAction, which makes the QAction shown for a
// TBOUserFuncAction. The first test runs a table of texts. The second fills one operation,
// compares its window action property by property, triggers it and finally deletes the operation
// to see both go together.
TEST(UserFuncActionsTest, KeyTextsInTheirUsualNames)
{
    // The key names of the usual shortcut texts ("Ctrl+PgDn", "Shift+BkSp"), in any case; Enter
    // is the main Enter key; a text that names no single combination gives none.
    const struct {
        const char* Text;
        QKeySequence Expected;
    } cases[] = {
        {"Ctrl+F5", QKeySequence(Qt::CTRL | Qt::Key_F5)},
        {"Shift+Ctrl+F12", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F12)},
        {"Alt+X", QKeySequence(Qt::ALT | Qt::Key_X)},
        {"F2", QKeySequence(Qt::Key_F2)},
        {"nonsense+", QKeySequence()},
        {"Ctrl+PgDn", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {"Ctrl+PgUp", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {"Shift+BkSp", QKeySequence(Qt::SHIFT | Qt::Key_Backspace)},
        {"Ctrl+Enter", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"Ctrl+Ins", QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {"Shift+Del", QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
        {"Alt+Space", QKeySequence(Qt::ALT | Qt::Key_Space)},
        {"Esc", QKeySequence(Qt::Key_Escape)},
        {"ctrl+f5", QKeySequence(Qt::CTRL | Qt::Key_F5)},
        {"Ctrl+Alt+Home", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Home)},
        {"Ctrl+", QKeySequence()},
        {"Ctrl+F5, Ctrl+F6", QKeySequence()},
    };
    // Plain QKeySequence parsing is not enough for this table: Qt reads "Ctrl+Enter" as the keypad
    // key, while Key_Return is expected, and takes "Ctrl+F5, Ctrl+F6" as a sequence of two
    // combinations, where an empty one is expected.
    for (const auto& c : cases)
        EXPECT_EQ(ShortCutFromText(QString::fromLatin1(c.Text)), c.Expected)
            << c.Text << " gave " << ShortCutFromText(QString::fromLatin1(c.Text)).toString().toStdString();
}

TEST(UserFuncActionsTest, WindowActionShowsTheActionRunsItAndGoesWithIt)
{
    UiTest::EnsureApplication();
    QObject owner;
    auto* operation = new TBOUserFuncAction(&owner);
    operation->SetName(QStringLiteral("useraction_orders_done"));
    operation->setText(QStringLiteral("Отметить выполненным"));
    operation->setToolTip(QStringLiteral("Отметка заказа"));
    operation->setStatusTip(QStringLiteral("Заказ отмечается выполненным"));
    operation->SetShortCutText(QStringLiteral("Ctrl+PgDn"));
    int runs = 0;
    QObject::connect(operation, &TBOUserFuncAction::triggered, [&] { ++runs; });

    // Held in a QPointer, which becomes null when the QAction is destroyed, so the last check
    // doesn't touch a dead object.
    QPointer<QAction> shown = &WindowAction(*operation);
    EXPECT_EQ(&WindowAction(*operation), shown.data()) << "one window action per action";
    EXPECT_EQ(shown->objectName(), QStringLiteral("useraction_orders_done"));
    EXPECT_EQ(shown->text(), QStringLiteral("Отметить выполненным"));
    EXPECT_EQ(shown->toolTip(), QStringLiteral("Отметка заказа"));
    EXPECT_EQ(shown->statusTip(), QStringLiteral("Заказ отмечается выполненным"));
    EXPECT_EQ(shown->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    EXPECT_EQ(UserFuncActionOf(shown), operation);
    QAction other;
    EXPECT_EQ(UserFuncActionOf(&other), nullptr);

    // Triggering the window's action must reach the operation exactly once; a second connection
    // made by the repeated WindowAction call would give 2.
    shown->trigger();
    EXPECT_EQ(runs, 1);
    // No event loop runs between the delete and the check, so the window action has to go at once;
    // a deleteLater would come too late.
    delete operation;
    EXPECT_TRUE(shown.isNull()) << "the window's action goes with the action";
}

}  // namespace
