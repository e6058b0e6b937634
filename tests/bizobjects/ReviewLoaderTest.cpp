// More of the loader: shortcut texts in the names the metadata editors write, and the parts of
// a load that the other loader tests leave out.

#include "BizObjectTestSupport.h"

#include "startup/UserFuncAction.h"

#include <QKeySequence>

using namespace BizTest;

namespace {

TEntrySpec UserOperation(int id, const QString& identifier)
{
    TEntrySpec e;
    e.Id = id;
    e.FldName = QStringLiteral("fld_%1").arg(id);
    e.Identifier = identifier;
    e.FldType = 3;
    e.DataType = 2;
    e.LinkObject = QStringLiteral("SQL");
    e.FldProperties = QStringLiteral("select 1");
    return e;
}

}  // namespace

class ReviewLoaderTest : public TBizObjectFixture {};

TEST_F(ReviewLoaderTest, ShortcutTextsInTheirUsualNames)
{
    // The key names of the usual shortcut texts ("Ctrl+PgDn", "Shift+BkSp"), in any case; Enter
    // is the main Enter key.
    const struct {
        const char* Text;
        QKeySequence Expected;
    } cases[] = {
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
    QList<TEntrySpec> entries;
    int id = 1;
    for (const auto& c : cases) {
        TEntrySpec e = UserOperation(id, QStringLiteral("op%1").arg(id));
        e.LinkField = QString::fromLatin1(c.Text);
        entries << e;
        ++id;
    }
    MakeDatabase(entries);
    Open();
    Clients();
    ASSERT_EQ(DMod->ALUserFinctions().Count(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(DMod->ALUserFinctions().Action(i)->shortcut(), cases[i].Expected)
            << cases[i].Text << " gave " << DMod->ALUserFinctions().Action(i)->shortcut().toString().toStdString();
}

TEST_F(ReviewLoaderTest, UserOperationsWhoseActionNamesCollideFailTheLoad)
{
    // "a b" and "a_b" are two entries whose actions would carry one component name: the second
    // must not silently take the place of the first.
    MakeDatabase(QList<TEntrySpec>{UserOperation(1, QStringLiteral("a b")), UserOperation(2, QStringLiteral("a_b"))});
    Open();
    try {
        GetBizObject(*DMod, QStringLiteral("clients"));
        FAIL() << "loaded";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A component named useraction_CLIENTS_a_b already exists"));
    }
    EXPECT_EQ(TerminationRequests, 1);
    // A failed load leaves no actions of its own behind.
    EXPECT_EQ(DMod->ALUserFinctions().Count(), 0);
}

TEST_F(ReviewLoaderTest, FailedLoadLeavesNoUserOperations)
{
    TEntrySpec op = UserOperation(1, QStringLiteral("print"));
    MakeDatabase(QList<TEntrySpec>{op}, {QStringLiteral("update tavro_objects set flags=12 where id=20")});
    Open();
    EXPECT_THROW(GetBizObject(*DMod, QStringLiteral("clients")), Exception);
    EXPECT_EQ(DMod->ALUserFinctions().Count(), 0);
}
