#include "ui/ObjectViewDelegate.h"

#include "ui/widgets/EditorDisplay.h"
#include "ui/widgets/EditorKinds.h"
#include "ui/widgets/EditorValue.h"
#include "ui/widgets/EditorWidget.h"
#include "util/DateTime.h"

QVariant PlainModelValue(const TVariant& value)
{
    if (value.IsEmptyOrNull())
        return QVariant(QString());
    switch (value.Type()) {
    case TVarType::Boolean: return QVariant(value.AsBoolean());
    case TVarType::Date: return QVariant(DateTimeToStr(value.AsDateTime()));
    case TVarType::Bytes: return QVariant(value.AsBytes());
    default: return QVariant(value.AsString());
    }
}

void TObjectViewDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* widget = qobject_cast<TEditorWidget*>(editor);
    if (!widget || widget->ReadOnly())
        return;
    // The history goes into the delegate's own properties through the combo's ItemsChanged.
    if (auto* combo = qobject_cast<TComboBoxEditor*>(widget))
        combo->CommitToHistory();
    TVariant value;
    if (!widget->TryValue(value))
        return;
    const TVariant present = FromQVariant(index.data(Qt::EditRole));
    if (SameEditorValue(present, value) && (present.Type() == value.Type() || value.IsEmptyOrNull()))
        return;
    model->setData(index, PlainModelValue(value), Qt::EditRole);
}
