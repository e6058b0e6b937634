/*
 * Gives widgets names and descriptions that a screen reader can speak, and turns grid cells into
 * spoken text. NameDialogControls handles a whole window and hands editors to NameEditorControls,
 * which names the parts inside one; both finish with DescribeByHints, because a hint is compared
 * with the name and so the names must be set first. IsGlyphText decides whether a button's own
 * text is worth speaking. CellSpokenText stands apart: it reads the cell's delegate and model and
 * sets nothing on the widgets.
 */
#include "widgets/Accessibility.h"

#include "widgets/EditorDelegate.h"
#include "widgets/EditorDisplay.h"
#include "widgets/EditorKinds.h"
#include "widgets/EditorValue.h"
#include "widgets/EditorWidget.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QLocale>

// Empty text counts as a glyph too, and the callers rely on it: a button with only an icon, or a
// hint that is not set, takes the same path as "…".
bool IsGlyphText(const QString& text)
{
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            return false;
    return true;
}

QString CheckStateSpokenText(bool checked) { return checked ? QStringLiteral("Да") : QStringLiteral("Нет"); }

namespace {

void Describe(QWidget& widget)
{
    const QString hint = widget.toolTip();
    // A description already set is kept, and a hint equal to the name is skipped so that it is not
    // spoken twice.
    if (!hint.isEmpty() && widget.accessibleDescription().isEmpty() && hint != widget.accessibleName())
        widget.setAccessibleDescription(hint);
}

}  // namespace

void ChainTabOrder(const QList<QWidget*>& widgets)
{
    // Links neighbours pairwise: for A, B, C it sets A to B, then B to C. As it starts at 1, a
    // list of none or one does nothing.
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

void DescribeByHints(QWidget& root)
{
    Describe(root);
    for (QWidget* child : root.findChildren<QWidget*>())
        Describe(*child);
}

// "&Save && close :" loses the first "&", keeps one of the pair, then drops the colon; the second
// trim removes the blank that stood before it, giving "Save & close".
QString LabelSpokenText(const QString& labelText)
{
    QString text;
    text.reserve(labelText.size());
    for (qsizetype i = 0; i < labelText.size(); ++i) {
        if (labelText[i] != u'&')
            text += labelText[i];
        else if (i + 1 < labelText.size() && labelText[i + 1] == u'&')
            text += labelText[++i];  // "&&" shows one "&"
    }
    text = text.trimmed();
    if (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

void NameDialogControls(QWidget& root)
{
    for (QLabel* label : root.findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        const QString text = LabelSpokenText(label->text());
        if (!buddy || text.isEmpty() || !buddy->accessibleName().isEmpty())
            continue;
        if (qobject_cast<TEditorWidget*>(buddy))
            NameEditorControls(*buddy, text);
        else
            buddy->setAccessibleName(text);
    }
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>())
        if (IsGlyphText(button->text()) && button->accessibleName().isEmpty() && !IsGlyphText(button->toolTip()))
            button->setAccessibleName(button->toolTip());
    DescribeByHints(root);
}

QList<QWidget*> TabStopsOf(QWidget& root)
{
    // An editor handing its focus to the widget inside it is one stop, the editor.
    QList<QWidget*> stops;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        // Qt::TabFocus is one bit, which StrongFocus includes and ClickFocus lacks, so widgets
        // that only a click can focus are left out.
        if ((widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        // Comparing with the last stop is enough because findChildren lists a widget directly
        // before its descendants.
        if (!stops.isEmpty() && stops.last()->focusProxy() && stops.last()->isAncestorOf(widget))
            continue;
        stops << widget;
    }
    return stops;
}

void NameEditorControls(QWidget& editor, const QString& caption)
{
    editor.setAccessibleName(caption);
    if (auto* typed = qobject_cast<TEditorWidget*>(&editor))
        typed->InputWidget()->setAccessibleName(caption);
    for (QWidget* child : editor.findChildren<QWidget*>()) {
        auto* button = qobject_cast<QAbstractButton*>(child);
        if (!button) {
            // The line edit inside a combo box or a spin box speaks for it.
            if (child->focusPolicy() != Qt::NoFocus && child->accessibleName().isEmpty())
                child->setAccessibleName(caption);
            continue;
        }
        // A check box is the field itself: it says the caption, not what a button beside it does.
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
            if (IsGlyphText(button->text()))
                button->setAccessibleName(caption);
            continue;
        }
        if (!IsGlyphText(button->text()))
            continue;
        // A button with its own hint ("Загрузить из файла...") says that; a bare drop-down or
        // ellipsis picks the row's value.
        const QString hint = button->toolTip();
        // For the caption "Город" a bare button says "Выбрать Город", and one hinted "Очистить"
        // says "Очистить: Город"; that name differs from the hint, so DescribeByHints can still
        // add the hint as description.
        button->setAccessibleName(hint.isEmpty() || IsGlyphText(hint) ? QStringLiteral("Выбрать ") + caption
                                                                      : hint + QStringLiteral(": ") + caption);
    }
    DescribeByHints(editor);
}

QString CellSpokenText(const QAbstractItemView& view, const QModelIndex& index)
{
    if (!index.isValid())
        return {};
    QAbstractItemDelegate* delegate = view.itemDelegateForIndex(index);
    if (auto* editorDelegate = qobject_cast<TEditorDelegate*>(delegate)) {
        const TEditProperties& properties = editorDelegate->Properties();
        const TVariant value = FromQVariant(index.data(Qt::EditRole));
        switch (properties.Kind) {
        case TEditorKind::Image:
            // A picture is painted, not written: it is named by its column.
            if (value.IsEmptyOrNull())
                return {};
            return index.model()->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
        case TEditorKind::ImageComboBox:
            // The image stands for its description even where the description is not painted.
            for (const TImageComboItem& item : properties.ImageItems)
                if (SameEditorValue(item.Value, value))
                    return item.Description;
            return EditorDisplayText(properties, value);
        default: return EditorDisplayText(properties, value);
        }
    }
    // The check state speaks only where the cell has no text of its own; otherwise the text wins.
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid() && index.data(Qt::DisplayRole).toString().isEmpty())
        return CheckStateSpokenText(check.toInt() == Qt::Checked);
    return index.data(Qt::DisplayRole).toString();
}
