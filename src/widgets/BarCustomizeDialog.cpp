/*
 * Lets the user show, hide and rearrange tool bars, with changes applied to the manager's bars at
 * once, so there is nothing to confirm at the end. The bar chosen in FBars fills FLinks, the
 * category fills FCommands, and AddCommand inserts a command into the current bar. A row of FLinks
 * is the index of the link in that bar, so after a change to the order or number of links
 * FillLinks rebuilds the list. FFilling marks the rebuilds of bars and links, and UpdateButtons
 * follows the selection.
 */
#include "widgets/BarCustomizeDialog.h"

#include "widgets/Accessibility.h"
#include "widgets/ToolBarManager.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int BeginGroupRole = Qt::UserRole + 1;
// The lists show captions but find bars and items by this name, which is a bar's name in FBars and
// an item's in the other two.
constexpr int ItemNameRole = Qt::UserRole + 2;

// Draws a rule above the links that start a group, as the bar shows a separator there.
class TLinkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base paints first, or its background would cover the rule.
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(BeginGroupRole).toBool())
            return;
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Mid), 1));
        painter->drawLine(option.rect.left() + 2, option.rect.top(), option.rect.right() - 2, option.rect.top());
        painter->restore();
    }
};

QIcon ItemIcon(const TBarItem* item) { return item->Action() ? item->Action()->icon() : QIcon(); }

}  // namespace

TFBarCustomize::TFBarCustomize(TToolBarManager* manager, QWidget* parent) : QDialog(parent), FManager(manager)
{
    setObjectName(QStringLiteral("TFBarCustomize"));
    setWindowTitle(QStringLiteral("Настройка панелей"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);

    auto* barsLabel = new QLabel(QStringLiteral("&Панели:"));
    grid->addWidget(barsLabel, 0, 0);
    FBars = new QListWidget;
    barsLabel->setBuddy(FBars);
    FBars->setObjectName(QStringLiteral("lbBars"));
    grid->addWidget(FBars, 1, 0);

    auto* linksLabel = new QLabel(QStringLiteral("&Элементы панели:"));
    grid->addWidget(linksLabel, 0, 1);
    FLinks = new QListWidget;
    linksLabel->setBuddy(FLinks);
    FLinks->setObjectName(QStringLiteral("lbLinks"));
    FLinks->setItemDelegate(new TLinkDelegate(FLinks));
    grid->addWidget(FLinks, 1, 1);

    auto* linkButtons = new QVBoxLayout;
    FUp = new QPushButton(QStringLiteral("Вверх"));
    FDown = new QPushButton(QStringLiteral("Вниз"));
    FGroup = new QPushButton(QStringLiteral("Начать группу"));
    FGroup->setCheckable(true);
    FRemove = new QPushButton(QStringLiteral("Удалить"));
    for (QPushButton* button : {FUp, FDown, FGroup, FRemove})
        linkButtons->addWidget(button);
    linkButtons->addStretch(1);
    grid->addLayout(linkButtons, 1, 2);

    auto* commandsTitle = new QHBoxLayout;
    auto* categoryLabel = new QLabel(QStringLiteral("&Команды категории:"));
    commandsTitle->addWidget(categoryLabel);
    FCategory = new QComboBox;
    categoryLabel->setBuddy(FCategory);
    FCategory->setObjectName(QStringLiteral("cbCategory"));
    commandsTitle->addWidget(FCategory, 1);
    grid->addLayout(commandsTitle, 0, 3);
    FCommands = new QListWidget;
    FCommands->setObjectName(QStringLiteral("lbCommands"));
    // The label above this list has the category box as its buddy, so NameDialogControls would
    // find no name for the list.
    FCommands->setAccessibleName(QStringLiteral("Команды"));
    grid->addWidget(FCommands, 1, 3);
    FAdd = new QPushButton(QStringLiteral("Добавить на панель"));
    grid->addWidget(FAdd, 2, 3);

    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 3);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    // Enter closes the dialog; it never moves or removes the item under the cursor.
    for (QPushButton* button : {FUp, FDown, FGroup, FRemove, FAdd})
        button->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
    // Close has the reject role, so its click arrives as rejected; the dialog still ends as
    // accepted, since the changes are already made.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    // The controls were made without a parent; joining this layout makes them children of the
    // dialog, where NameDialogControls looks for them.
    layout->addLayout(grid, 1);
    layout->addWidget(buttons);
    resize(760, 420);

    // The row's data keeps the manager's category index, since hidden categories shift the rows:
    // with 0, 1, 2 and 1 hidden, row 1 stands for category 2.
    for (int i = 0; i < manager->Categories().size(); ++i)
        if (manager->CategoryVisible(i))
            FCategory->addItem(manager->Categories()[i], i);

    connect(FBars, &QListWidget::currentRowChanged, this, [this] { FillLinks(0); });
    connect(FBars, &QListWidget::itemChanged, this, [this](QListWidgetItem* entry) {
        // itemChanged also comes from setData or setCheckState in code, so a fill must not be
        // taken for the user's tick.
        if (FFilling)
            return;
        if (TBar* bar = FManager->FindBar(entry->data(ItemNameRole).toString()))
            bar->SetVisible(entry->checkState() == Qt::Checked);
    });
    connect(FLinks, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(FLinks, &QListWidget::itemChanged, this, [this](QListWidgetItem* entry) {
        if (FFilling)
            return;
        if (TBar* bar = CurrentBar())
            bar->SetLinkVisible(FLinks->row(entry), entry->checkState() == Qt::Checked);
    });
    connect(FUp, &QPushButton::clicked, this, [this] { MoveCurrent(-1); });
    connect(FDown, &QPushButton::clicked, this, [this] { MoveCurrent(1); });
    // setChecked does not emit clicked, so UpdateButtons cannot lead back here. The refill redraws
    // the rule and keeps the same row selected.
    connect(FGroup, &QPushButton::clicked, this, [this](bool on) {
        if (TBar* bar = CurrentBar()) {
            const int row = FLinks->currentRow();
            bar->SetLinkBeginGroup(row, on);
            FillLinks(row);
        }
    });
    connect(FRemove, &QPushButton::clicked, this, [this] {
        if (TBar* bar = CurrentBar()) {
            const int row = FLinks->currentRow();
            bar->RemoveLink(row);
            // Keeps the place: removing row 2 of three links selects row 1, and removing the only
            // link gives -1, which selects nothing.
            FillLinks(qMin(row, bar->LinkCount() - 1));
        }
    });
    connect(FCategory, &QComboBox::currentIndexChanged, this, [this] { FillCommands(); });
    connect(FCommands, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(FCommands, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* entry) { AddCommand(FCommands->row(entry)); });
    connect(FAdd, &QPushButton::clicked, this, [this] { AddCommand(FCommands->currentRow()); });

    FillBars();
    FillCommands();
    NameDialogControls(*this);
}

TBar* TFBarCustomize::CurrentBar() const
{
    const QListWidgetItem* entry = FBars->currentItem();
    return entry ? FManager->FindBar(entry->data(ItemNameRole).toString()) : nullptr;
}

// setCurrentRow sets off FillLinks through currentRowChanged; a name that is not listed leaves the
// selection as it was.
void TFBarCustomize::SelectBar(const QString& name)
{
    for (int i = 0; i < FBars->count(); ++i)
        if (FBars->item(i)->data(ItemNameRole).toString().compare(name, Qt::CaseInsensitive) == 0)
            FBars->setCurrentRow(i);
}

void TFBarCustomize::FillBars()
{
    FFilling = true;
    FBars->clear();
    for (const TBar* bar : FManager->Bars()) {
        if (!bar->AllowCustomize())
            continue;
        auto* entry = new QListWidgetItem(bar->Caption(), FBars);
        entry->setData(ItemNameRole, bar->Name());
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (bar->AllowClose())
            flags |= Qt::ItemIsUserCheckable;
        entry->setFlags(flags);
        entry->setCheckState(bar->Visible() ? Qt::Checked : Qt::Unchecked);
    }
    FFilling = false;
    if (FBars->count() > 0)
        FBars->setCurrentRow(0);
    FillLinks(0);
}

void TFBarCustomize::FillLinks(int select)
{
    FFilling = true;
    FLinks->clear();
    if (const TBar* bar = CurrentBar()) {
        for (const TBarLink& link : bar->Links()) {
            const TBarItem* item = FManager->FindItem(link.ItemName);
            // A link whose item the manager does not know stays in the list under its raw name;
            // leaving it out would shift the rows off the link indexes.
            auto* entry = new QListWidgetItem(item ? item->Caption() : link.ItemName, FLinks);
            if (item)
                entry->setIcon(ItemIcon(item));
            entry->setToolTip(link.ItemName);
            entry->setData(BeginGroupRole, link.BeginGroup);
            entry->setData(ItemNameRole, link.ItemName);
            entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            entry->setCheckState(link.Visible ? Qt::Checked : Qt::Unchecked);
        }
    }
    FFilling = false;
    if (select >= 0 && select < FLinks->count())
        FLinks->setCurrentRow(select);
    UpdateButtons();
}

void TFBarCustomize::FillCommands()
{
    FCommands->clear();
    const int category = FCategory->currentData().toInt();
    // With no category the data reads as 0, which would pass for the first category, so the row is
    // what must be tested.
    if (FCategory->currentIndex() < 0)
        return;
    for (const TBarItem* item : FManager->ItemsOfCategory(category)) {
        auto* entry = new QListWidgetItem(ItemIcon(item), item->Caption(), FCommands);
        entry->setData(ItemNameRole, item->Name());
        entry->setToolTip(item->Name());
    }
    UpdateButtons();
}

void TFBarCustomize::UpdateButtons()
{
    const TBar* bar = CurrentBar();
    const int row = FLinks->currentRow();
    // With three links, row 0 allows only Down and row 2 only Up. With no link selected hasLink is
    // false, which also keeps Link(row) from being called with a bad row.
    const bool hasLink = bar && row >= 0 && row < bar->LinkCount();
    FUp->setEnabled(hasLink && row > 0);
    FDown->setEnabled(hasLink && row + 1 < bar->LinkCount());
    FGroup->setEnabled(hasLink);
    FGroup->setChecked(hasLink && bar->Link(row).BeginGroup);
    FRemove->setEnabled(hasLink);
    FAdd->setEnabled(bar && FCommands->currentRow() >= 0);
}

void TFBarCustomize::MoveCurrent(int delta)
{
    TBar* bar = CurrentBar();
    const int row = FLinks->currentRow();
    if (!bar || row < 0)
        return;
    // UpdateButtons disables Up on the first row and Down on the last, so row + delta is a row of
    // the bar. From row 2 with -1 this calls MoveLink(2, 1) and then selects row 1, ready for
    // another click.
    bar->MoveLink(row, row + delta);
    FillLinks(qBound(0, row + delta, bar->LinkCount() - 1));
}

void TFBarCustomize::AddCommand(int row)
{
    TBar* bar = CurrentBar();
    const QListWidgetItem* entry = FCommands->item(row);
    if (!bar || !entry)
        return;
    // The new link goes after the selected one, so row 1 gives 2; with none selected it goes to
    // the end. FillLinks(at) then selects it, so several commands added in turn keep their order.
    const int at = FLinks->currentRow() >= 0 ? FLinks->currentRow() + 1 : bar->LinkCount();
    bar->InsertLink(at, entry->data(ItemNameRole).toString());
    FillLinks(at);
}
