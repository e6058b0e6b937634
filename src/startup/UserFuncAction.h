#pragma once
// TBOUserFuncAction: the action of a sidebar operation (a navigation item that opens an object)
// or of a user operation of a business object (a script function). TActionList: the data module's
// lists of them. The data module owns every action; a list only orders them.
//
// The action is a plain QObject, so the session and the business objects make and run actions
// without a GUI: what the user clicks is the window's QAction of it (ui/UserFuncActions.h), made
// by the window as a child of the action and triggering it.

#include "util/Exceptions.h"

#include <QList>
#include <QObject>
#include <QString>

// A component name that is not an identifier, or that its owner already has.
GMD_DECLARE_EXCEPTION(EComponentError, Exception)

class TBOUserFuncAction : public QObject {
    Q_OBJECT
public:
    enum : quint32 { SidebarOperation = 0, UserOperation = 2 };

    explicit TBOUserFuncAction(QObject* owner = nullptr);

    // The business object the action belongs to.
    const QString& ObjectName() const { return FObjectName; }
    void SetObjectName(const QString& name) { FObjectName = name; }
    // Sidebar operation: the navigation group caption; user operation: the script field to run.
    const QString& GroupName() const { return FGroupName; }
    void SetGroupName(const QString& name) { FGroupName = name; }
    quint32 ActionKind() const { return FActionKind; }
    void SetActionKind(quint32 kind) { FActionKind = kind; }
    // Index into the image list of the action's place; -1 for none.
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index) { FImageIndex = index; }
    // The editor button an edit-control action is bound to; nullptr for the other kinds.
    QObject* EditButton() const { return FEditButton; }
    void SetEditButton(QObject* button) { FEditButton = button; }

    QString Name() const { return objectName(); }
    // Checks the name (see SetComponentName) and sets it.
    void SetName(const QString& name);

    // What the window shows of the action: its caption, tool tip and status bar hint, and its key
    // combination in the usual text form of the metadata ("Ctrl+F5", "Shift+Ctrl+PgDn"; empty for
    // none), which the window reads into a key sequence.
    const QString& text() const { return FText; }
    void setText(const QString& text) { FText = text; }
    const QString& toolTip() const { return FToolTip; }
    void setToolTip(const QString& tip) { FToolTip = tip; }
    const QString& statusTip() const { return FStatusTip; }
    void setStatusTip(const QString& tip) { FStatusTip = tip; }
    const QString& ShortCutText() const { return FShortCutText; }
    void SetShortCutText(const QString& text) { FShortCutText = text; }

    // Runs the operation: whatever its maker connected to triggered.
    void trigger() { emit triggered(); }

signals:
    void triggered();

private:
    QString FText;
    QString FToolTip;
    QString FStatusTip;
    QString FShortCutText;
    QString FObjectName;
    QString FGroupName;
    quint32 FActionKind = SidebarOperation;
    int FImageIndex = 0;
    QObject* FEditButton = nullptr;
};

// True for letters, digits and "_" not starting with a digit (Latin letters only).
bool IsValidComponentName(const QString& name);
// Names a component: raises EComponentError for a name that is not an identifier or that another
// component of the same owner already carries (compared without regard to case).
void SetComponentName(QObject& component, const QString& name);

class TActionList {
public:
    void Add(TBOUserFuncAction* action) { FActions.append(action); }
    // Takes the action out of the list and frees it.
    void Remove(TBOUserFuncAction* action);
    // Frees every action of the list.
    void Clear();
    int Count() const { return int(FActions.size()); }
    TBOUserFuncAction* Action(int index) const { return FActions.at(index); }
    const QList<TBOUserFuncAction*>& Actions() const { return FActions; }
    // The action of that component name (without regard to case); nullptr when absent.
    TBOUserFuncAction* Find(const QString& name) const;

    auto begin() const { return FActions.begin(); }
    auto end() const { return FActions.end(); }

private:
    QList<TBOUserFuncAction*> FActions;
};
