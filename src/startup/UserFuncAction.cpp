/*
 * Names actions and keeps lists of them. A name is checked before it becomes the QObject object
 * name, which the list's search later compares, and removing an action from a list also deletes
 * it.
 */
#include "startup/UserFuncAction.h"

#include <utility>

TBOUserFuncAction::TBOUserFuncAction(QObject* owner) : QObject(owner) {}

void TBOUserFuncAction::SetName(const QString& name) { SetComponentName(*this, name); }

bool IsValidComponentName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        // A digit fails only at index 0: "F5" passes, "5F" does not.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

void SetComponentName(QObject& component, const QString& name)
{
    // An empty name skips both checks, so several siblings may stay unnamed.
    if (!name.isEmpty() && !IsValidComponentName(name))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(name));
    if (!name.isEmpty() && component.parent()) {
        for (const QObject* sibling : component.parent()->children()) {
            if (sibling != &component && sibling->objectName().compare(name, Qt::CaseInsensitive) == 0)
                throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
        }
    }
    component.setObjectName(name);
}

void TActionList::Remove(TBOUserFuncAction* action)
{
    // An action that is not on this list is left alive.
    if (FActions.removeOne(action))
        delete action;
}

void TActionList::Clear()
{
    // Emptied before the deletes, so code run by a destructor finds no freed pointers here.
    const QList<TBOUserFuncAction*> actions = std::exchange(FActions, {});
    qDeleteAll(actions);
}

TBOUserFuncAction* TActionList::Find(const QString& name) const
{
    // Names are unique only among siblings; on a tie the earliest added wins.
    for (TBOUserFuncAction* action : FActions) {
        if (action->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return action;
    }
    return nullptr;
}
