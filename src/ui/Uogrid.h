#pragma once
// The object views of the main window: each opened business object becomes a top-level level
// of the grid inside ObjectsGrid, with a table view whose columns, editors, colours and detail
// levels are generated from the object's field list, and a record editor beside the grid. The
// views are built once per object and kept until CloseObjectViews.
//
// The main window makes them through CreateObjectViews at its first object opened and drives
// them as its TObjectViewsPage (opening, closing, following the active level, the large-table
// mode action); they also follow filters that scripts apply to the active object.

#include "ui/ColumnConfig.h"
#include "ui/Umain.h"
#include "widgets/TableView.h"
#include "widgets/VerticalGrid.h"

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

class TObjectViews : public QObject, public TObjectViewsPage {
    Q_OBJECT
public:
    explicit TObjectViews(TFmain& window);
    ~TObjectViews() override;

    // The views of a window made with them; Of makes them on first use, Find does not (nullptr
    // before the first object is opened and for a window without them).
    static TObjectViews& Of(TFmain& window);
    static TObjectViews* Find(const TFmain& window);

    TGrid* Grid() const { return FGrid; }

    // Opens or re-activates the object's level (the window has checked the busy flag and the
    // pending edits). An error of the component text form aborts the opening.
    void OpenObjectView(const QString& objectName, const QString& extraCaption = {}) override;
    TGridTableView* BuildTableView(TGridLevel* level, const QString& objectName, const QString& skippedField);
    TGridCardView* BuildCardView(TGridLevel* level, const QString& objectName, const QString& skippedField);
    void ApplyViewMode(TBizObject& object, TGridTableView& view);
    // ActionLargeTableMode: the switch between operator mode and analytics mode, with its question.
    void SwitchLargeTableMode() override;
    void SyncActiveLevel() override;
    // Closes the levels of that name, or every level for an empty name.
    void CloseObjectViews(const QString& objectName = {}) override;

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

// The object views of a window, as TFmain::TSetup::CreateObjectViews makes them.
std::unique_ptr<TObjectViewsPage> CreateObjectViews(TFmain& window);
