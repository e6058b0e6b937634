#pragma once
// Inside TGridTableView: the tree that paints the rows, its default delegate, the footer, the
// group-by box, the filter bar and the new-item row.

#include <QElapsedTimer>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

class TGridTableView;
class QHBoxLayout;
class QCheckBox;

class TGridTree : public QTreeView {
    Q_OBJECT
public:
    TGridTree(TGridTableView* owner, QWidget* parent);
    void SetTopStrip(QWidget* strip)
    {
        FTopStrip = strip;
        updateGeometries();
    }
    int RowHeightHint() const;
    // Rows laid out again before the next paint (or the next question about their places).
    void ScheduleLayout() { scheduleDelayedItemsLayout(); }
    // A rows model learns from the tree what its cells say to assistive technology.
    void setModel(QAbstractItemModel* model) override;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    bool viewportEvent(QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;
    void focusInEvent(QFocusEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void MoveToNextCell();
    TGridTableView* FOwner;
    QWidget* FTopStrip = nullptr;
    QString FSearch;
    QElapsedTimer FSearchClock;
};

// Wraps text up to the view's line limit and sizes detail rows to their widget.
class TGridItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TGridItemDelegate(TGridTableView* owner, TGridTree* tree);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TGridTableView* FOwner;
    TGridTree* FTree;
};

// The footer: each column's footer summaries under its header section.
class TGridFooter : public QWidget {
    Q_OBJECT
public:
    TGridFooter(TGridTableView* owner, TGridTree* tree);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TGridTableView* FOwner;
    TGridTree* FTree;
};

// The group-by box: the grouping columns as buttons (a click ungroups one) and a hint when none;
// a column header dragged onto it groups by that column.
class TGridGroupByBox : public QWidget {
    Q_OBJECT
public:
    explicit TGridGroupByBox(TGridTableView* owner);
    void Refresh();
    static constexpr const char* kColumnMime = "application/x-gmd-grid-column";

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TGridTableView* FOwner;
    QHBoxLayout* FLayout;
};

// The filter bar: the active filter as text, a check box to switch it off and on, and a button
// that clears it.
class TGridFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit TGridFilterBar(TGridTableView* owner);
    void Refresh();

private:
    TGridTableView* FOwner;
    QCheckBox* FActive;
    QLabel* FText;
};

// The new-item row under the header: a click inserts a record.
class TGridNewItemRow : public QLabel {
    Q_OBJECT
public:
    explicit TGridNewItemRow(QWidget* parent);

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
