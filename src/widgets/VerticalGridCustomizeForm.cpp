#include "widgets/VerticalGridCustomizeForm.h"

#include "widgets/VerticalGrid.h"

#include "util/UserInteraction.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int RowRole = Qt::UserRole + 1;

// Drops are allowed on categories only; the grid takes the new arrangement after each drop.
class TRowTree : public QTreeWidget {
public:
    explicit TRowTree(TVerticalGridCustomizeForm& form) : FForm(form) {}

protected:
    void dropEvent(QDropEvent* event) override
    {
        QTreeWidget::dropEvent(event);
        FForm.ApplyTree();
    }

private:
    TVerticalGridCustomizeForm& FForm;
};

}  // namespace

TVerticalGridCustomizeForm::TVerticalGridCustomizeForm(TVerticalGrid& grid)
    : QWidget(&grid, Qt::Tool),
      FGrid(grid),
      FTree(new TRowTree(*this)),
      FNewButton(new QPushButton(QStringLiteral("Новая категория..."))),
      FDeleteButton(new QPushButton(QStringLiteral("Удалить категорию"))),
      FUpButton(new QPushButton(QStringLiteral("Вверх"))),
      FDownButton(new QPushButton(QStringLiteral("Вниз")))
{
    setWindowTitle(QStringLiteral("Настройка"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    auto* hint =
        new QLabel(QStringLiteral("Снимите отметку, чтобы скрыть строку; перетащите строку на категорию, чтобы сгруппировать."));
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addWidget(FTree, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FNewButton);
    buttons->addWidget(FDeleteButton);
    buttons->addStretch(1);
    buttons->addWidget(FUpButton);
    buttons->addWidget(FDownButton);
    column->addLayout(buttons);
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    column->addLayout(bottom);
    resize(420, 460);

    FTree->setHeaderHidden(true);
    FTree->setDragDropMode(QAbstractItemView::InternalMove);
    FTree->setDefaultDropAction(Qt::MoveAction);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setAlternatingRowColors(true);
    FTree->setAccessibleName(QStringLiteral("Строки редактора"));
    FTree->setAccessibleDescription(hint->text());
    // Esc closes the form as it closes a dialog; Enter on the tree changes nothing.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::hide);

    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(FNewButton, &QPushButton::clicked, this, [this] {
        QString caption = QStringLiteral("Категория");
        if (Dialogs().InputQuery(QStringLiteral("Новая категория"), QStringLiteral("Название категории:"), caption)
            && !caption.trimmed().isEmpty())
            NewCategory(caption.trimmed());
    });
    connect(FDeleteButton, &QPushButton::clicked, this, &TVerticalGridCustomizeForm::DeleteSelectedCategory);
    connect(FUpButton, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(FDownButton, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(FTree, &QTreeWidget::itemSelectionChanged, this, &TVerticalGridCustomizeForm::UpdateButtons);
    connect(FTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (FFilling)
            return;
        if (TVerticalGridRow* row = RowOf(item)) {
            FFilling = true;
            row->SetVisible(item->checkState(0) == Qt::Checked);
            FFilling = false;
            emit FGrid.LayoutChanged();
        }
    });
    connect(FTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!FFilling)
            if (TVerticalGridRow* row = RowOf(item))
                row->SetExpanded(true);
    });
    connect(FTree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (!FFilling)
            if (TVerticalGridRow* row = RowOf(item))
                row->SetExpanded(false);
    });
    Refresh();
}

TVerticalGridRow* TVerticalGridCustomizeForm::RowOf(QTreeWidgetItem* item) const
{
    return item ? static_cast<TVerticalGridRow*>(item->data(0, RowRole).value<void*>()) : nullptr;
}

void TVerticalGridCustomizeForm::Refresh()
{
    if (FFilling)
        return;
    FFilling = true;
    // The tree's items may name rows the grid has just deleted: nothing of them is read.
    const QSignalBlocker quiet(FTree);
    const QVector<TVerticalGridRow*> rows = FGrid.FlatRows();
    TVerticalGridRow* selected = rows.contains(SelectedRow()) ? SelectedRow() : nullptr;
    FTree->clear();
    QTreeWidgetItem* reselect = nullptr;
    std::function<void(QTreeWidgetItem*, const QVector<TVerticalGridRow*>&)> fill = [&](QTreeWidgetItem* parent,
                                                                                        const QVector<TVerticalGridRow*>& rows) {
        for (TVerticalGridRow* row : rows) {
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
            item->setText(0, row->Caption().isEmpty() ? row->Name() : row->Caption());
            item->setData(0, RowRole, QVariant::fromValue(static_cast<void*>(row)));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable;
            if (row->IsCategory()) {
                flags |= Qt::ItemIsDropEnabled;
                QFont bold = item->font(0);
                bold.setBold(true);
                item->setFont(0, bold);
            }
            item->setFlags(flags);
            item->setCheckState(0, row->Visible() ? Qt::Checked : Qt::Unchecked);
            if (row == selected)
                reselect = item;
            fill(item, row->Children());
            item->setExpanded(row->Expanded());
        }
    };
    fill(nullptr, FGrid.TopRows());
    // The top level takes drops too, so rows can leave their category.
    FTree->invisibleRootItem()->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
    if (reselect)
        FTree->setCurrentItem(reselect);
    FFilling = false;
    UpdateButtons();
}

void TVerticalGridCustomizeForm::SelectRow(TVerticalGridRow* row)
{
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        if (RowOf(*it) == row)
            FTree->setCurrentItem(*it);
}

TVerticalGridRow* TVerticalGridCustomizeForm::SelectedRow() const { return RowOf(FTree->currentItem()); }

TVerticalGridRow* TVerticalGridCustomizeForm::NewCategory(const QString& caption)
{
    TVerticalGridRow* at = SelectedRow();
    // Category rows are made without a name; saving the layout gives them one.
    TVerticalGridRow* category = FGrid.AddCategoryRow(QString(), caption);
    if (at)
        FGrid.MoveRow(category, at->IsCategory() ? at->Parent() : at->Parent(), at->Index());
    Refresh();
    SelectRow(category);
    emit FGrid.LayoutChanged();
    return category;
}

void TVerticalGridCustomizeForm::DeleteSelectedCategory()
{
    TVerticalGridRow* row = SelectedRow();
    if (!row || !row->IsCategory())
        return;
    FGrid.RemoveCategoryRow(row);
    Refresh();
    emit FGrid.LayoutChanged();
}

void TVerticalGridCustomizeForm::MoveSelected(int delta)
{
    TVerticalGridRow* row = SelectedRow();
    if (!row)
        return;
    const int index = row->Index() + delta;
    if (index < 0)
        return;
    FGrid.MoveRow(row, row->Parent(), index);
    Refresh();
    SelectRow(row);
    emit FGrid.LayoutChanged();
}

void TVerticalGridCustomizeForm::ApplyTree()
{
    FFilling = true;
    std::function<void(QTreeWidgetItem*, TVerticalGridRow*)> apply = [&](QTreeWidgetItem* parentItem, TVerticalGridRow* parent) {
        for (int i = 0; i < parentItem->childCount(); ++i) {
            QTreeWidgetItem* item = parentItem->child(i);
            if (TVerticalGridRow* row = RowOf(item)) {
                FGrid.MoveRow(row, parent, i);
                apply(item, row->IsCategory() ? row : parent);
            }
        }
    };
    apply(FTree->invisibleRootItem(), nullptr);
    FFilling = false;
    Refresh();
    emit FGrid.LayoutChanged();
}

void TVerticalGridCustomizeForm::UpdateButtons()
{
    TVerticalGridRow* row = SelectedRow();
    FDeleteButton->setEnabled(row && row->IsCategory());
    FUpButton->setEnabled(row && row->Index() > 0);
    FDownButton->setEnabled(row && row->Index() >= 0
                            && row->Index() + 1 < (row->Parent() ? row->Parent()->Children().size() : FGrid.TopRows().size()));
}

void TVerticalGridCustomizeForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The form opens on its rows, so the keyboard can go on where the mouse opened it.
    FTree->setFocus(Qt::OtherFocusReason);
    emit VisibilityChanged(true);
}

void TVerticalGridCustomizeForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit VisibilityChanged(false);
}
