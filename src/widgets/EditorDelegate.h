#pragma once
// TEditorDelegate: paints and edits the cells of one grid column with an editor kind. The model's
// Qt::EditRole gives the cell's value (see EditorValue.h), Qt::DisplayRole is not needed: the
// delegate forms the text itself. A new value goes back through setData(Qt::EditRole) as a
// QVariant holding a TVariant. Enter commits and moves on (the view decides where), Escape
// reverts; a click on a check box cell toggles it without opening an editor.

#include "widgets/EditProperties.h"

#include <QStyledItemDelegate>

class TEditorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TEditorDelegate(const TEditProperties& properties, QObject* parent = nullptr);

    const TEditProperties& Properties() const { return FProperties; }
    void SetProperties(const TEditProperties& properties) { FProperties = properties; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    // The edited value in the form the model is written with (the value itself, by default).
    virtual QVariant ModelValue(const TVariant& value) const;

private:
    TEditProperties FProperties;
    // The last commit of an editor was refused: the editor stays open with what was typed.
    mutable bool FCommitRefused = false;
};
