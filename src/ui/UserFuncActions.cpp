#include "ui/UserFuncActions.h"

#include "startup/UserFuncAction.h"

#include <QAction>

namespace {

// Key names of the usual shortcut texts that Qt spells differently; Enter there is the main
// Enter key, which Qt calls Return.
QString QtKeyName(const QString& key)
{
    static const struct {
        QLatin1StringView Usual;
        QLatin1StringView Qt;
    } names[] = {
        {QLatin1StringView("PgDn"), QLatin1StringView("PgDown")},
        {QLatin1StringView("BkSp"), QLatin1StringView("Backspace")},
        {QLatin1StringView("Enter"), QLatin1StringView("Return")},
    };
    for (const auto& name : names)
        if (key.compare(name.Usual, Qt::CaseInsensitive) == 0)
            return name.Qt;
    return key;
}

}  // namespace

QKeySequence ShortCutFromText(const QString& text)
{
    QString portable = text.trimmed();
    const qsizetype keyStart = portable.lastIndexOf(u'+') + 1;
    if (keyStart < portable.size())
        portable = portable.left(keyStart) + QtKeyName(portable.mid(keyStart));
    const QKeySequence sequence = QKeySequence::fromString(portable, QKeySequence::PortableText);
    if (sequence.count() != 1)
        return {};
    const Qt::Key key = sequence[0].key();
    if (key == Qt::Key_unknown || key == 0 || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt)
        return {};
    return sequence;
}

QAction& WindowAction(TBOUserFuncAction& action)
{
    if (auto* made = action.findChild<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        return *made;
    auto* made = new QAction(action.text(), &action);
    made->setObjectName(action.Name());
    made->setToolTip(action.toolTip());
    made->setStatusTip(action.statusTip());
    if (!action.ShortCutText().isEmpty())
        made->setShortcut(ShortCutFromText(action.ShortCutText()));
    QObject::connect(made, &QAction::triggered, &action, &TBOUserFuncAction::trigger);
    return *made;
}

TBOUserFuncAction* UserFuncActionOf(const QAction* action)
{
    return action ? qobject_cast<TBOUserFuncAction*>(action->parent()) : nullptr;
}
