#pragma once
// The object views of the main window: each opened business object becomes a top-level level
// of the grid inside ObjectsGrid, with a table view whose columns, editors, colours and detail
// levels are generated from the object's field list, and a record editor beside the grid. The
// views are built once per object and kept until CloseObjectViews.
//
// InstallObjectViews fills the main window's hooks (opening, closing, following the active
// level, the large-table mode action) so TFmain works through this file.

#include "ui/ColumnConfig.h"
#include "ui/widgets/TableView.h"
#include "ui/widgets/VerticalGrid.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

class QAction;
class QToolBar;
class TBizObject;
class TFmain;
class TGrid;
class TGridCardView;
class TGridLevel;

class TObjectViews : public QObject {
    Q_OBJECT
public:
    explicit TObjectViews(TFmain& window);
    ~TObjectViews() override;

    // The views of a window; Of makes them on first use, Find does not.
    static TObjectViews& Of(TFmain& window);
    static TObjectViews* Find(TFmain& window);

    TGrid* Grid() const { return FGrid; }

    // Opens or re-activates the object's level (the window has checked the busy flag and the
    // pending edits). An error of the component text form aborts the opening.
    void OpenObjectView(const QString& objectName, const QString& extraCaption = {});
    TGridTableView* BuildTableView(TGridLevel* level, const QString& objectName, const QString& skippedField);
    TGridCardView* BuildCardView(TGridLevel* level, const QString& objectName, const QString& skippedField);
    void ApplyViewMode(TBizObject& object, TGridTableView& view);
    // ActionLargeTableMode: the switch between operator mode and analytics mode, with its question.
    void SwitchLargeTableMode();
    void SyncActiveLevel();
    // Closes the levels of that name, or every level for an empty name.
    void CloseObjectViews(const QString& objectName = {});

    TGridTableView* ActiveTableView() const { return FActiveTableView; }
    TBizObject* ActiveBizObject() const { return FActiveObject; }
    TVerticalGrid* RecordEditor(const QString& objectName) const;
    TVerticalGrid* CurrentRecordEditor() const { return FCurrentEditor; }
    // What ConfigureColumn made of a column (or card row) of a generated view.
    const TColumnConfig* ColumnConfigOf(const QObject* view, int column) const;
    // The record navigator's buttons: "Новая запись", "Редактировать", "Сохранить", "Отмена".
    QAction* NavigatorAction(int index) const { return FNavigatorActions.value(index); }

private:
    TGridTableView* BuildTableView(TGridLevel* level, const QString& objectName, const QString& skippedField,
                                   QSet<QString>& chain);
    QVector<TColumnConfig>& ConfigsOf(QObject* view);
    void CreateRecordEditor(TGridLevel* level, TBizObject& object, const QString& objectName);
    void CreateNavigator();
    void NavigatorExecute(int button);
    void UpdateNavigator();
    void AddUserOperations(TBizObject& object);

    TFmain& FWindow;
    TGrid* FGrid = nullptr;
    QPointer<TGridTableView> FActiveTableView;
    TBizObject* FActiveObject = nullptr;
    QPointer<TVerticalGrid> FCurrentEditor;
    QHash<const QObject*, QVector<TColumnConfig>> FConfigs;
    QToolBar* FNavigatorBar = nullptr;
    QList<QAction*> FNavigatorActions;
};

// Puts the object views into the main window's hooks.
void InstallObjectViews();
