#pragma once
// The customisation form of a vertical grid: the rows as a tree in which the user hides rows
// (check boxes), moves them (drag and drop, or Up and Down), groups them by dropping them on a
// category, and creates and deletes categories. Every change goes to the grid at once.

#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TVerticalGrid;
class TVerticalGridRow;

class TVerticalGridCustomizeForm : public QWidget {
    Q_OBJECT
public:
    explicit TVerticalGridCustomizeForm(TVerticalGrid& grid);

    // Shows the grid's rows again (after the grid changed them itself).
    void Refresh();

    QTreeWidget* Tree() const { return FTree; }
    void SelectRow(TVerticalGridRow* row);
    TVerticalGridRow* SelectedRow() const;
    // What the buttons do.
    TVerticalGridRow* NewCategory(const QString& caption);
    void DeleteSelectedCategory();
    void MoveSelected(int delta);
    // Applies the tree's order and nesting to the grid (after a drop).
    void ApplyTree();

signals:
    void VisibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void UpdateButtons();
    TVerticalGridRow* RowOf(QTreeWidgetItem* item) const;

    TVerticalGrid& FGrid;
    QTreeWidget* FTree;
    QPushButton* FNewButton;
    QPushButton* FDeleteButton;
    QPushButton* FUpButton;
    QPushButton* FDownButton;
    bool FFilling = false;
};
