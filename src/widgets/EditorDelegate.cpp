#include "widgets/EditorDelegate.h"

#include "widgets/EditorDisplay.h"
#include "widgets/EditorFactory.h"
#include "widgets/EditorKinds.h"
#include "widgets/EditorValue.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

TEditorDelegate::TEditorDelegate(const TEditProperties& properties, QObject* parent)
    : QStyledItemDelegate(parent), FProperties(properties)
{}

void TEditorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The background, selection and focus come from the style with the cell's own text left
    // out; the value is drawn as the editor kind shows it.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    background.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration);
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    QStyleOptionViewItem text = option;
    if (const QVariant foreground = index.data(Qt::ForegroundRole);
        foreground.canConvert<QBrush>() && !(option.state & QStyle::State_Selected))
        text.palette.setBrush(QPalette::Text, foreground.value<QBrush>());
    if (const QVariant font = index.data(Qt::FontRole); font.canConvert<QFont>())
        text.font = font.value<QFont>();
    text.fontMetrics = QFontMetrics(text.font);
    PaintEditorValue(*painter, text, option.rect, FProperties, FromQVariant(index.data(Qt::EditRole)));
}

QSize TEditorDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int line = option.fontMetrics.height() + 6;
    switch (FProperties.Kind) {
    case TEditorKind::Image:
        size.setHeight(qMax(size.height(), FProperties.CellHeight > 0 ? FProperties.CellHeight : 3 * line));
        break;
    case TEditorKind::ImageComboBox:
        size.setWidth(size.width() + 20);
        size.setHeight(qMax(size.height(), line));
        break;
    default: size.setHeight(qMax(size.height(), line)); break;
    }
    return size;
}

QString TEditorDelegate::displayText(const QVariant& value, const QLocale&) const
{
    return EditorDisplayText(FProperties, FromQVariant(value));
}

QWidget* TEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    TEditProperties properties = FProperties;
    if (!(index.flags() & Qt::ItemIsEditable))
        properties.ReadOnly = true;
    TEditorWidget* editor = CreateEditor(properties, parent);
    auto* self = const_cast<TEditorDelegate*>(this);
    connect(editor, &TEditorWidget::EditingFinished, self, [self, editor] {
        self->FCommitRefused = false;
        emit self->commitData(editor);
        // A value the field refused (too long, out of range) stays in the editor to be corrected.
        if (self->FCommitRefused)
            return;
        emit self->closeEditor(editor, QAbstractItemDelegate::EditNextItem);
    });
    connect(editor, &TEditorWidget::EditingCancelled, self,
            [self, editor] { emit self->closeEditor(editor, QAbstractItemDelegate::RevertModelCache); });
    // The list of an MRU column grows with every value entered in any of its cells.
    if (auto* combo = qobject_cast<TComboBoxEditor*>(editor))
        connect(combo, &TComboBoxEditor::ItemsChanged, self,
                [self](const QStringList& items) { self->FProperties.Items = items; });
    // Pictures and check boxes post at once when so set; the view commits on every edit.
    if (properties.ImmediatePost || properties.Kind == TEditorKind::CheckBox || properties.Kind == TEditorKind::ImageComboBox
        || properties.Kind == TEditorKind::LookupComboBox)
        connect(editor, &TEditorWidget::ValueEdited, self, [self, editor] { emit self->commitData(editor); });
    return editor;
}

void TEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* widget = qobject_cast<TEditorWidget*>(editor))
        widget->SetValue(FromQVariant(index.data(Qt::EditRole)));
}

void TEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* widget = qobject_cast<TEditorWidget*>(editor);
    if (!widget || widget->ReadOnly())
        return;
    if (auto* combo = qobject_cast<TComboBoxEditor*>(widget))
        combo->CommitToHistory();
    // A text that is no value (an impossible date) is refused with a message; the cell keeps its
    // value when the editor closes.
    TVariant value;
    if (!widget->TryValue(value))
        return;
    // Writing back an unchanged value would put the record into edit state for nothing.
    const TVariant present = FromQVariant(index.data(Qt::EditRole));
    if (SameEditorValue(present, value) && (present.Type() == value.Type() || value.IsEmptyOrNull()))
        return;
    FCommitRefused = !model->setData(index, ModelValue(value), Qt::EditRole);
}

QVariant TEditorDelegate::ModelValue(const TVariant& value) const { return ToQVariant(value); }

void TEditorDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    QRect rect = option.rect;
    if (FProperties.Kind == TEditorKind::Image || FProperties.Kind == TEditorKind::Memo)
        rect.setHeight(qMax(rect.height(), 60));
    editor->setGeometry(rect);
}

bool TEditorDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    // A click on a check box cell or Space over it toggles the value without an editor.
    if (FProperties.Kind == TEditorKind::CheckBox && !FProperties.ReadOnly && (index.flags() & Qt::ItemIsEditable)) {
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
        } else if (event->type() == QEvent::KeyPress) {
            toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            return true;
        }
        if (toggle) {
            const TVariant present = FromQVariant(index.data(Qt::EditRole));
            const TVariant next =
                SameEditorValue(present, FProperties.ValueChecked) ? FProperties.ValueUnchecked : FProperties.ValueChecked;
            model->setData(index, ToQVariant(next), Qt::EditRole);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
