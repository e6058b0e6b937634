/*
 * Builds a strip of ten tool buttons and a position label, and turns clicks into calls on the
 * attached data set. One number identifies a button throughout: its value in TGridNavigatorButton
 * is also its index in kButtons, FButtons and FAllowed. A new data set, a changed permission, a
 * new position and a completed click all end in UpdateButtons, which works out afresh what can be
 * pressed.
 */
#include "widgets/GridNavigator.h"

#include "db/DataSet.h"
#include "util/Exceptions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// Both texts are UTF-8 literals, decoded with fromUtf8 where they are used. The rows of the table
// must keep the order of TGridNavigatorButton, because the constructor pairs them by index.
struct TButtonText {
    const char* Glyph;
    const char* Hint;
};

// Glyphs every desktop font carries; hints in the system's language. A button shows only its
// glyph, so the hint is also its accessible name: a screen reader says the words, not the glyph.
const TButtonText kButtons[] = {
    {"|◀", "Первая запись"},     {"◀", "Предыдущая запись"}, {"▶", "Следующая запись"}, {"▶|", "Последняя запись"},
    {"+", "Добавить запись"},    {"−", "Удалить запись"},    {"✎", "Изменить запись"},  {"✔", "Сохранить изменения"},
    {"✖", "Отменить изменения"}, {"⟳", "Обновить данные"},
};

}  // namespace

TGridNavigator::TGridNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(1);
    FSpacer = new QWidget(this);
    FSpacer->setFixedWidth(20);
    layout->addWidget(FSpacer);
    for (int i = 0; i < 10; ++i) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf8(kButtons[i].Glyph));
        button->setToolTip(QString::fromUtf8(kButtons[i].Hint));
        button->setAccessibleName(QString::fromUtf8(kButtons[i].Hint));
        button->setAutoRaise(true);
        button->setFixedSize(24, 22);
        // Keeps the buttons out of the Tab order and leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, i] { Click(TGridNavigatorButton(i)); });
        layout->addWidget(button);
        FButtons[i] = button;
    }
    FPosition = new QLabel(this);
    FPosition->setContentsMargins(8, 0, 0, 0);
    layout->addWidget(FPosition);
    layout->addStretch(1);
    UpdateButtons();
}

void TGridNavigator::SetDataSet(TDataSet* dataSet)
{
    FDataSet = dataSet;
    UpdateButtons();
}

void TGridNavigator::SetOffset(int pixels) { FSpacer->setFixedWidth(std::max(0, pixels)); }

QToolButton* TGridNavigator::Button(TGridNavigatorButton button) const { return FButtons[int(button)]; }

void TGridNavigator::SetButtonVisible(TGridNavigatorButton button, bool visible) { FButtons[int(button)]->setVisible(visible); }

void TGridNavigator::SetButtonEnabled(TGridNavigatorButton button, bool enabled)
{
    // The permission is stored apart from the data set's state, so a forbidden button stays
    // disabled through later state changes.
    FAllowed[int(button)] = enabled;
    UpdateButtons();
}

// Reports the combined result of state and permission, not the permission alone.
bool TGridNavigator::ButtonEnabled(TGridNavigatorButton button) const { return FButtons[int(button)]->isEnabled(); }

// With (3, 10) the label gives record and total; with (0, 10) there is no current record, so it
// gives the total alone; with a count of 0 it is empty.
void TGridNavigator::SetPosition(int recordNumber, int recordCount)
{
    if (recordCount <= 0)
        FPosition->clear();
    else if (recordNumber <= 0)
        FPosition->setText(QStringLiteral("Записей: %1").arg(recordCount));
    else
        FPosition->setText(QStringLiteral("Запись %1 из %2").arg(recordNumber).arg(recordCount));
    UpdateButtons();
}

void TGridNavigator::UpdateButtons()
{
    const bool active = FDataSet && FDataSet->Active();
    const bool browse = active && FDataSet->State() == TDataSetState::Browse;
    const bool editing = active && !browse;
    const bool empty = !active || FDataSet->IsEmpty();
    // In the order of TGridNavigatorButton. An active but empty data set in Browse leaves Insert
    // and Refresh; any other active state leaves Post and Cancel.
    const bool enabled[10] = {browse && !empty, browse && !empty, browse && !empty, browse && !empty, browse,
                              browse && !empty, browse && !empty, editing,          editing,          browse};
    for (int i = 0; i < 10; ++i)
        FButtons[i]->setEnabled(enabled[i] && FAllowed[i]);
}

void TGridNavigator::Click(TGridNavigatorButton button)
{
    // Callers may come here without a button press, so the permission is tested again; whether the
    // state suits the action is left to the data set.
    if (!FDataSet || !FDataSet->Active() || !FAllowed[int(button)])
        return;
    // EAbort ends the action silently, any other Exception is reported through ActionFailed, and
    // both paths go on to UpdateButtons.
    try {
        switch (button) {
        case TGridNavigatorButton::First: FDataSet->First(); break;
        case TGridNavigatorButton::Prior: FDataSet->Prior(); break;
        case TGridNavigatorButton::Next: FDataSet->Next(); break;
        case TGridNavigatorButton::Last: FDataSet->Last(); break;
        case TGridNavigatorButton::Insert:
            if (FInsertHandler)
                FInsertHandler();
            else
                FDataSet->Insert();
            break;
        case TGridNavigatorButton::Delete: FDataSet->Delete(); break;
        case TGridNavigatorButton::Edit: FDataSet->Edit(); break;
        case TGridNavigatorButton::Post: FDataSet->Post(); break;
        case TGridNavigatorButton::Cancel: FDataSet->Cancel(); break;
        case TGridNavigatorButton::Refresh: FDataSet->Refresh(); break;
        }
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        emit ActionFailed(e.Message());
    }
    UpdateButtons();
}
