#pragma once
// The item delegate of a generated column: the editor delegate of its kind, writing the edited
// value into the data set model in the plain Qt form the model reads (text for numbers and dates
// in the field's own text form, bytes for pictures, a boolean for check boxes).

#include "widgets/EditorDelegate.h"

class TObjectViewDelegate : public TEditorDelegate {
    Q_OBJECT
public:
    using TEditorDelegate::TEditorDelegate;

protected:
    QVariant ModelValue(const TVariant& value) const override;
};

// A stored value as the plain QVariant the data set model writes through the field's setters.
QVariant PlainModelValue(const TVariant& value);
