#pragma once
// TGrid: named top-level levels shown one at a time (each with its table or card view), and
// detail levels under them. A detail level's view is a pattern: when a master record row is
// expanded, a view like it opens in place under the row, bound to the detail data set's
// records whose detail key equals the master's key (through the data set's field index); with
// several detail levels the details sit in tabs at the top. The level tree is the caller's, so
// detail definitions that lead back to themselves are cut off where the caller builds it.

#include <QObject>
#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QTabBar;
class QTabWidget;
class TDataSet;
class TGrid;
class TGridCardView;
class TGridTableView;

class TGridLevel : public QObject {
    Q_OBJECT
public:
    const QString& Name() const { return FName; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    TGrid* Grid() const { return FGrid; }
    TGridLevel* ParentLevel() const { return FParentLevel; }
    const QList<TGridLevel*>& Levels() const { return FLevels; }
    // A detail level under this one.
    TGridLevel* AddLevel(const QString& name, const QString& caption = {});

    // The level's view, owned by the level; a new one replaces the old.
    TGridTableView* CreateTableView();
    TGridCardView* CreateCardView();
    QWidget* View() const { return FView; }
    TGridTableView* TableView() const;
    TGridCardView* CardView() const;

    // Detail binding: the master's key field and the detail data set's field holding it.
    void SetDetailKeys(const QString& masterKeyField, const QString& detailKeyField);
    const QString& MasterKeyField() const { return FMasterKeyField; }
    const QString& DetailKeyField() const { return FDetailKeyField; }

    // Detail tabs at the top of an expanded master row; shown with more than one detail level.
    bool DetailTabsShown() const { return FLevels.size() > 1; }

private:
    friend class TGrid;
    TGridLevel(TGrid* grid, TGridLevel* parentLevel, const QString& name, const QString& caption);
    void ViewCreated(QWidget* view);

    TGrid* FGrid;
    TGridLevel* FParentLevel;
    QString FName;
    QString FCaption;
    QList<TGridLevel*> FLevels;
    QPointer<QWidget> FView;
    QString FMasterKeyField = QStringLiteral("ID");
    QString FDetailKeyField;
};

class TGrid : public QWidget {
    Q_OBJECT
public:
    explicit TGrid(QWidget* parent = nullptr);
    ~TGrid() override;

    TGridLevel* AddLevel(const QString& name, const QString& caption = {});
    const QList<TGridLevel*>& Levels() const { return FLevels; }
    // The top-level level of that name (exact comparison); the last one when several match.
    TGridLevel* FindLevel(const QString& name) const;
    void RemoveLevel(TGridLevel* level);

    TGridLevel* ActiveLevel() const { return FActiveLevel; }
    void SetActiveLevel(TGridLevel* level);
    // The view that last had the focus: a top-level view or a detail view inside it.
    QWidget* FocusedView() const { return FFocusedView; }
    // Tabs of the top-level levels; off by default (the navigation bar switches levels).
    void SetLevelTabsVisible(bool visible);

    // Binds the master view of a level to its detail levels; called once the detail levels and
    // their pattern views are made (and again after a change of them).
    void BindDetails(TGridLevel* level);
    // The detail widget for one master record: one view, or tabs of views.
    QWidget* CreateDetails(TGridLevel* level, TDataSet* masterDataSet, int recNo, QWidget* parent);

signals:
    void ActiveLevelChanged(TGridLevel* level);
    void FocusedViewChanged(QWidget* view);

private:
    friend class TGridLevel;
    QWidget* CreateDetailView(TGridLevel* level, const QVariant& masterKey, QWidget* parent);
    void ViewFocused(QWidget* view);
    void RebuildTabs();

    QList<TGridLevel*> FLevels;
    TGridLevel* FActiveLevel = nullptr;
    QPointer<QWidget> FFocusedView;
    QTabBar* FTabs = nullptr;
    QStackedWidget* FStack = nullptr;
    QWidget* FPatterns = nullptr;  // hidden parent of the detail levels' pattern views
};
